// Keeps the hand state in step with the dealer chat as the chat reader hands out its lines,
// so that the hand never depends on where the reads fell in the text.
#pragma once

#include "common/table_sink.h"
#include "watch/chat_lines.h"
#include "watch/chat_parser.h"
#include "watch/hand_state.h"

namespace watch {

// Parses each line that the chat reader hands out into `state` (see ParseChatLine). A
// complete line is final. The unfinished rest takes effect at once (a new game or a bet
// shows without waiting for the next line) but provisionally: its revision (the same line,
// longer or complete) is parsed from the values saved just before the rest, and its effect
// replaces the rest's. So after every read the state equals that of parsing the text read so
// far line by line, then its rest. A new game's pause, placements and debug line happen once
// per line, by its first form that holds the new game. Repaints are asked for when a line
// leaves the pot different from what it was just before. The chat reader's thread only, the
// one writer of `state`; `state` and `table` must outlive the tracker.
class HandTracker {
 public:
  HandTracker(HandState& state, common::TableSink& table, const ChatParseOptions& options = {});

  // Returns true when a rule recognised the line.
  bool Take(const ChatLine& line);

 private:
  HandState& m_state;
  common::TableSink& m_table;
  ChatParseOptions m_options;
  // The unfinished rest last taken, whose effect a revision replaces.
  bool m_restPending = false;
  HandValues m_beforeRest;
  bool m_restStartedNewGame = false;
};

}  // namespace watch
