// Speed of the dealer-chat parser on the longest lines that the chat reader hands over
// (1,023 characters): one that a rule recognises, one that none does, and one that makes the
// small-blind pattern backtrack at every start it finds.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "common/table_sink.h"
#include "watch/chat_parser.h"
#include "watch/hand_state.h"

namespace {

constexpr std::size_t kLineLength = 1023;

class NullTable : public common::TableSink {
 public:
  void PostPlacement(common::CanvasCard, int) override {}
  void RequestRepaint() override {}
};

// `tail` after as many repeats of `filler` as fit, cut so that the line is kLineLength long.
std::string paddedLine(std::string_view filler, std::string_view tail) {
  std::string line;
  while (line.size() + tail.size() < kLineLength) line += filler;
  line.resize(kLineLength - tail.size());
  line += tail;
  return line;
}

void parse(benchmark::State& state, const std::string& line, bool expectRecognised) {
  watch::HandState hand;
  NullTable table;
  const watch::ChatParseOptions noPause{.pauseOnNewGame = false};
  if (watch::ParseChatLine(line, hand, table, noPause) != expectRecognised) {
    state.SkipWithError("the line is not parsed as intended");
    return;
  }
  for (auto _ : state) {
    hand.Reset();
    benchmark::DoNotOptimize(watch::ParseChatLine(line, hand, table, noPause));
  }
}

void BM_ParseCallLine(benchmark::State& state) {
  parse(state, paddedLine("Ann: nice hand, well played. ", "Dealer: Ann calls [$2.50]\r"), true);
}
void BM_ParseUnrecognisedLine(benchmark::State& state) {
  parse(state, paddedLine("Ann: nice hand, well played. ", "Dealer: Eve checks.\r"), false);
}
void BM_ParsePathologicalLine(benchmark::State& state) {
  parse(state, paddedLine("Dealer: x posts small blind ", "\r"), false);
}

}  // namespace

BENCHMARK(BM_ParseCallLine);
BENCHMARK(BM_ParseUnrecognisedLine);
BENCHMARK(BM_ParsePathologicalLine);

BENCHMARK_MAIN();
