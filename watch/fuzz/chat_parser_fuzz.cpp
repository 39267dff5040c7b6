// libFuzzer target: arbitrary chat text, cut into lines and parsed in sequence into one hand
// state, as chat-replay does; checks what must hold after every line.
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
#include "watch/hand_state.h"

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
    // A pot that became NaN (infinity minus an infinite small blind) differs from itself, so
    // every later line asks for a repaint.
    check(table.repaints() == (state.pot.load() != potBefore ? 1 : 0));
    check(isRakeStep(state.rake.load()));
    if (!recognised) {
      // Only the rake schedule runs on a line that no rule recognised.
      check(table.placements() == 0);
      check(table.repaints() == 0 || std::isnan(potBefore));
      check(state.smallBlind.load() == smallBlindBefore);
      check(state.bigBlind.load() == bigBlindBefore);
      check(state.toCall.load() == toCallBefore);
    }
    // Every amount the chat can give is at least 0; only a missing small blind subtracts.
    check(!(state.smallBlind.load() < 0) && !(state.bigBlind.load() < 0));
    check(!(state.toCall.load() < 0));

    const std::string odds = watch::PotOddsText(state);
    check(odds.empty() == (state.pot.load() == 0));
    // At most 309 digits, a sign and ".00:1".
    check(odds.size() <= 320);
    check(odds.empty() || odds.ends_with(":1"));
  };
  for (std::string_view line : lines.complete) parse(line);
  if (!lines.rest.empty()) parse(lines.rest);
  return 0;
}
