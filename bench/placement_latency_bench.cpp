// From the placement that completes the hole cards to the last result row shown: the real
// frame, its table view and results list, under whatever X display is current (make bench
// provides a virtual one). Each iteration empties the table, waits until every run has ended,
// places the cards, and stops the clock when the run's rows are in the list and painted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/calculation_thread.h"
#include "app/results_list.h"
#include "bench/frame_bench.h"
#include "table/canvas.h"

namespace {

using Clock = std::chrono::steady_clock;

bool runsEnded() { return app::CalculationsInProgress() == 0; }

struct Placement {
  int slot;
  int rank;
  int suit;
};

// Places `board` and the first hole card, then times the second hole card.
void timeHoleCardCompletion(benchmark::State& state, const std::vector<Placement>& board) {
  table::MyCanvas* canvas = table::TheCanvas();
  app::ResultsList* list = app::GetResultsList();
  for (auto _ : state) {
    canvas->ClearCards();
    for (const Placement& card : board) canvas->SetCard(card.slot, card.rank, card.suit);
    canvas->SetCard(0, 14, 0);  // Ah
    framebench::pumpUntil(runsEnded);
    list->Update();

    const Clock::time_point placed = Clock::now();
    canvas->SetCard(1, 13, 0);  // Kh: the hole cards are complete and a run starts
    framebench::pumpUntil([&] { return runsEnded() && list->RowCount() > 0; });
    list->Update();  // paints the rows now rather than at the next idle time
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - placed).count());
  }
  state.counters["rows"] = list->RowCount();
}

void BM_HoleCardsToLastRowPreflop(benchmark::State& state) { timeHoleCardCompletion(state, {}); }
BENCHMARK(BM_HoleCardsToLastRowPreflop)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HoleCardsToLastRowOnTheFlop(benchmark::State& state) {
  timeHoleCardCompletion(state, {{2, 12, 0}, {3, 7, 2}, {4, 2, 3}});
}
BENCHMARK(BM_HoleCardsToLastRowOnTheFlop)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HoleCardsToLastRowOnTheRiver(benchmark::State& state) {
  timeHoleCardCompletion(state, {{2, 12, 0}, {3, 7, 2}, {4, 2, 3}, {5, 9, 1}, {6, 4, 0}});
}
BENCHMARK(BM_HoleCardsToLastRowOnTheRiver)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return framebench::runWithFrame(argc, argv); }
