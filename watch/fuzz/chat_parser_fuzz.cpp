// libFuzzer target: arbitrary chat text, cut into lines and parsed in sequence into one hand
// state, as chat-replay does; checks what must hold after every line. Then the same text
// through the chat reader and the hand tracker, read in steps, must end in the same hand.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/table_sink.h"
#include "platform/debug_output.h"
#include "watch/chat_lines.h"
#include "watch/chat_parser.h"
#include "watch/chat_reader.h"
#include "watch/hand_state.h"
#include "watch/hand_tracker.h"

namespace {

constexpr std::size_t kMaxInput = 4096;

class CheckingTable : public common::TableSink {
 public:
  void PostPlacement(common::CanvasCard card, int slot) override {
    // A new game empties the slots in order 0 to 6; nothing else is ever placed.
    if (slot != m_placements % 7 || card != common::CanvasCard{}) std::abort();
    ++m_placements;
  }
  void RequestRepaint() override { ++m_repaints; }

  void Clear() { m_placements = m_repaints = 0; }
  int placements() const { return m_placements; }
  int repaints() const { return m_repaints; }

 private:
  int m_placements = 0;
  int m_repaints = 0;
};

bool isRakeStep(double rake) {
  for (double step : {0.0, 0.50, 0.75, 1.00, 1.50, 2.00, 2.50, 3.00}) {
    if (rake == step) return true;
  }
  return false;
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  static platform::DebugCapture quiet([](std::string_view) {});
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const watch::ChatLines lines = watch::cutChatLines(text);
  std::string joined;
  for (std::string_view line : lines.complete) {
    check(!line.empty() && line.back() == '\r');
    (joined += line) += '\n';
  }
  joined += lines.rest;
  check(joined == text);

  watch::HandState state;
  state.Reset();
  CheckingTable table;
  const watch::ChatParseOptions noPause{.pauseOnNewGame = false};
  const auto parse = [&](std::string_view line) {
    const double potBefore = state.pot.load();
    const double smallBlindBefore = state.smallBlind.load();
    const double bigBlindBefore = state.bigBlind.load();
    const double toCallBefore = state.toCall.load();
    table.Clear();
    const bool recognised = watch::ParseChatLine(line, state, table, noPause);

    check(table.placements() == 0 || table.placements() == 7);
    check(table.repaints() == (state.pot.load() != potBefore ? 1 : 0));
    check(isRakeStep(state.rake.load()));
    if (!recognised) {
      // Only the rake schedule runs on a line that no rule recognised.
      check(table.placements() == 0);
      check(table.repaints() == 0);
      check(state.smallBlind.load() == smallBlindBefore);
      check(state.bigBlind.load() == bigBlindBefore);
      check(state.toCall.load() == toCallBefore);
    }
    // Every amount is finite and in range; the missing small blind stops at a pot of 0.
    const watch::HandValues hand = state.Load();
    for (double value : {hand.pot, hand.rake, hand.smallBlind, hand.bigBlind, hand.toCall}) {
      check(std::isfinite(value) && value >= 0);
    }
    check(watch::PotAfterRake(state) >= 0);

    const std::string odds = watch::PotOddsText(state);
    check(odds.empty() == (hand.pot == 0));
    check(odds.empty() || odds.ends_with(":1"));
    check(odds.find_first_of("in") == std::string::npos);  // neither inf nor nan
  };
  for (std::string_view line : lines.complete) parse(line);
  if (!lines.rest.empty()) parse(lines.rest);

  // The reader takes the text up to its first NUL, and cuts lines at 1,023 characters.
  const std::string_view readable = text.substr(0, text.find('\0'));
  const watch::ChatLines readableLines = watch::cutChatLines(readable);
  if (readableLines.rest.size() > watch::ChatPoller::kLongestLine) return 0;
  for (std::string_view line : readableLines.complete) {
    if (line.size() > watch::ChatPoller::kLongestLine) return 0;
  }
  const auto replayed = [&] {
    state.Reset();
    for (std::string_view line : readableLines.complete) parse(line);
    if (!readableLines.rest.empty()) parse(readableLines.rest);
    return state.Load();
  };
  // A stakes line switches the rake schedule off for the rest of the process: replayed once
  // first, so that the replay compared and the reader both run after it.
  replayed();
  const watch::HandValues expected = replayed();

  watch::HandState readerState;
  CheckingTable readerTable;
  watch::HandTracker tracker(readerState, readerTable, noPause);
  watch::ChatPoller poller;
  watch::ChatReaderOutputs outputs;
  outputs.line = [&](const watch::ChatLine& line) { tracker.Take(line); };
  // Steps of 1 to 128 characters (never a jump past the reader's window), chosen by the
  // text's first byte.
  const std::size_t step = readable.empty() ? 1 : 1 + static_cast<unsigned char>(readable[0]) % 128;
  for (std::size_t length = std::min(step, readable.size());;
       length = std::min(length + step, readable.size())) {
    poller.PollText(length, readable.substr(0, length), outputs);
    if (length == readable.size()) break;
  }
  const watch::HandValues read = readerState.Load();
  check(read == expected);
  return 0;
}
