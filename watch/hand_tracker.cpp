#include "watch/hand_tracker.h"

namespace watch {
namespace {

// Passes placements on and counts them (only a new game places cards); keeps the parser's
// repaint requests, since a revision compares its pot with the rest's, not with the values
// it was parsed from.
class PlacementCounter : public common::TableSink {
 public:
  explicit PlacementCounter(common::TableSink& table) : m_table(table) {}
  void PostPlacement(common::CanvasCard card, int slot) override {
    ++m_placements;
    m_table.PostPlacement(card, slot);
  }
  void RequestRepaint() override {}
  bool placed() const { return m_placements > 0; }

 private:
  common::TableSink& m_table;
  int m_placements = 0;
};

}  // namespace

HandTracker::HandTracker(HandState& state, common::TableSink& table,
                         const ChatParseOptions& options)
    : m_state(state), m_table(table), m_options(options) {}

bool HandTracker::Take(const ChatLine& line) {
  const bool revising = line.revision && m_restPending;
  const HandValues shown = m_state.Load();
  const HandValues start = revising ? m_beforeRest : shown;
  ChatParseOptions options = m_options;
  if (revising && m_restStartedNewGame) options.newGameSideEffects = false;

  // Parsed on the side and then stored, so that a paint never sees the values put back.
  HandState parsed;
  parsed.Store(start);
  PlacementCounter table(m_table);
  const bool recognised = ParseChatLine(line.text, parsed, table, options);
  const HandValues after = parsed.Load();
  m_state.Store(after);

  if (line.complete) {
    m_restPending = false;
  } else {
    if (!revising) {
      m_beforeRest = start;
      m_restStartedNewGame = false;
    }
    m_restStartedNewGame = m_restStartedNewGame || table.placed();
    m_restPending = true;
  }
  if (after.pot != shown.pot) m_table.RequestRepaint();
  return recognised;
}

}  // namespace watch
