// Speed of the card scan: one seat capture and one board capture, as the link worker scans
// them each second; and of the card learner's work on a board capture in the same tick.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>

#include "resources/resources.h"
#include "tools/table-sim/table_layout.h"
#include "watch/board_announcement.h"
#include "watch/card_learner.h"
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

// The learner after a river line, its five cards unknown; `knownOthers`: the other 47 cards'
// templates known (each strip is compared with all of them), else none.
void learn(benchmark::State& state, bool knownOthers) {
  const tablesim::Deal deal = sampleDeal();
  const watch::Image4 image = capture(deal, watch::boardRegion);
  watch::CardLearner learner;
  for (const char* line :
       {"Dealer: ** Dealing Flop ** [ Qd, 7c, 2h ]", "Dealer: ** Dealing Turn ** [ Ts ]",
        "Dealer: ** Dealing River ** [ 5d ]"}) {
    learner.Announce(*watch::ParseBoardAnnouncement(line));
  }
  watch::KnownTemplates known{};
  if (knownOthers) {
    for (int k = 0; k < 52; ++k)
      known[static_cast<std::size_t>(k)] = templates().Get(k / 4 + 2, k % 4);
    for (const DealtCard& card : deal.board) {
      known[static_cast<std::size_t>(watch::knownIndex({card.rank, card.suit}))] = nullptr;
    }
  }
  int learned = 0;
  for (auto _ : state) {
    learned = 0;
    for (const auto& outcome : learner.Learn(image, known)) {
      learned += outcome.status == watch::LearnStatus::kLearned ? 1 : 0;
    }
    benchmark::DoNotOptimize(learned);
  }
  state.counters["learned"] = learned;
}

void BM_LearnFiveNoneKnown(benchmark::State& state) { learn(state, false); }
void BM_LearnFiveOthersKnown(benchmark::State& state) { learn(state, true); }
// Every announced card known already: what each tick costs once the look is learned.
void BM_LearnAllKnown(benchmark::State& state) {
  watch::CardLearner learner;
  learner.Announce(*watch::ParseBoardAnnouncement("Dealer: ** Dealing Flop ** [ Qd, 7c, 2h ]"));
  watch::KnownTemplates known{};
  for (int k = 0; k < 52; ++k)
    known[static_cast<std::size_t>(k)] = templates().Get(k / 4 + 2, k % 4);
  const watch::Image4 image = capture(sampleDeal(), watch::boardRegion);
  for (auto _ : state) benchmark::DoNotOptimize(learner.Learn(image, known));
}

BENCHMARK(BM_PartyScanSeat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartyScanBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartyScanEmptyBoard)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LearnFiveNoneKnown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LearnFiveOthersKnown)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LearnAllKnown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
