// Speed of the card scan: one seat capture and one board capture, as the link worker scans
// them each second.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>

#include "resources/resources.h"
#include "tools/table-sim/table_layout.h"
#include "watch/card_scan.h"
#include "watch/image4.h"

namespace {

using tablesim::DealtCard;

watch::CardTemplates& templates() {
  static watch::CardTemplates cache(
      [](const std::string& name) -> std::optional<watch::Image4> {
        const auto bytes = resources::findResource(name);
        if (!bytes) return std::nullopt;
        return watch::decodeBmp4(*bytes);
      },
      [](const std::string&) {});
  return cache;
}

tablesim::Deal sampleDeal() {
  tablesim::Deal deal;
  deal.seats[0] = std::array<DealtCard, 2>{{{14, 3}, {13, 2}}};  // seat 1: As Kh
  deal.board = {{12, 1}, {7, 0}, {2, 2}, {10, 3}, {5, 1}};       // Qd 7c 2h Ts 5d
  return deal;
}

watch::Image4 capture(const tablesim::Deal& deal, const watch::Region& r) {
  return watch::reduceToPalette(tablesim::renderRegion(deal, r.x1, r.y1, r.x2, r.y2));
}

void scan(benchmark::State& state, const watch::Image4& image, watch::ScanMode mode) {
  int found = 0;
  const auto count = [&found](common::CanvasCard, int) { ++found; };
  watch::partyScan(image, mode, templates(), count);  // loads the templates
  for (auto _ : state) {
    found = 0;
    watch::partyScan(image, mode, templates(), count);
    benchmark::DoNotOptimize(found);
  }
  state.counters["cards"] = found;
}

void BM_PartyScanSeat(benchmark::State& state) {
  scan(state, capture(sampleDeal(), watch::seatHoleRegions[0]), watch::ScanMode::kHole);
}
void BM_PartyScanBoard(benchmark::State& state) {
  scan(state, capture(sampleDeal(), watch::boardRegion), watch::ScanMode::kBoard);
}
// Bare felt: the scan stops after the rank-2 templates.
void BM_PartyScanEmptyBoard(benchmark::State& state) {
  scan(state, capture(tablesim::Deal{}, watch::boardRegion), watch::ScanMode::kBoard);
}

BENCHMARK(BM_PartyScanSeat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartyScanBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartyScanEmptyBoard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
