// Speed of one analysis run, from argument list to the last report row.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "analysis/drawing_odds.h"
#include "analysis/top_hands.h"
#include "cards/card.h"

namespace {

// Keeps nothing: the rows are built by the run and dropped here.
struct NullHost : common::ReportHost {
  std::size_t rows = 0;
  void AddResultRow(common::ResultRow row) override {
    benchmark::DoNotOptimize(row);
    ++rows;
  }
  void PlayNutsSound() override {}
};

void runAnalysis(benchmark::State& state, std::vector<std::string> argv) {
  NullHost host;
  for (auto _ : state) analysis::getTopHands(argv, 0, host);
  state.counters["rows/run"] =
      static_cast<double>(host.rows) / static_cast<double>(state.iterations());
}

BENCHMARK_CAPTURE(runAnalysis, preflop_AhKh, {"rank", "Ah", "Kh"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runAnalysis, preflop_AhKd, {"rank", "Ah", "Kd"})->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runAnalysis, flop, {"rank", "Ah", "Kh", "--", "Qh", "Jh", "2c"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runAnalysis, turn, {"rank", "Ah", "Kh", "--", "Qh", "Jh", "2c", "7d"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runAnalysis, river, {"rank", "Ah", "Kh", "--", "Qh", "Jh", "2c", "7d", "9s"})
    ->Unit(benchmark::kMicrosecond);

// The drawing odds of the three preflop sections alone.
void preflopDrawingOdds(benchmark::State& state) {
  const auto card = [](const char* text) { return cards::CardMask::of(*cards::parseCard(text)); };
  const cards::CardMask hole = card("Ah") | card("Kh");
  for (auto _ : state) {
    for (int runCards : {3, 4, 5})
      benchmark::DoNotOptimize(analysis::countImprovingRuns(hole, {}, hole, runCards));
  }
}
BENCHMARK(preflopDrawingOdds)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
