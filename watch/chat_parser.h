// The dealer-chat parser: each line of the poker client's dealer chat updates the hand state,
// and a new game empties the table's card slots.
#pragma once

#include <string_view>

#include "common/table_sink.h"
#include "watch/hand_state.h"

namespace watch {

// The largest amount a line may carry, in the table's unit, and the smallest one above 0.
// A rule whose amount lies outside (too large for a pot, or so small that the pot odds would
// overflow) does not recognise the line. Amounts are written without a sign, so none is
// below 0.
inline constexpr double kLargestAmount = 1e12;
inline constexpr double kSmallestAmount = 1e-6;

struct ChatParseOptions {
  // Wait 500 ms (or until shutdown) at a new-game line before emptying the table, as the
  // program does; chat-replay turns it off.
  bool pauseOnNewGame = true;
  // A new game's pause, its seven empty placements and its "New Game!!" debug line. Off for
  // a line parsed again whose earlier, unfinished form already did them; the new game still
  // sets the values.
  bool newGameSideEffects = true;
};

// Reads one chat line, exactly as the chat reader cut it (a complete line keeps its "\r"),
// into `state`: blinds, stakes, the missing small blind, a new game, posts, calls, raises,
// bets and the start of a betting round, then the rake schedule (unless a stakes line has been
// seen). A new game posts seven empty placements (slots 0 to 6) to `table`; a change of the
// pot asks it for a repaint. Returns true when at least one rule recognised the line; a rule
// whose amount is out of range (see kLargestAmount) does not, and writes a debug line. Any
// text is safe, of any length and with any bytes; the pot never goes below 0. One thread at
// a time per `state` (the chat reader's); a new game waits on that thread.
bool ParseChatLine(std::string_view line, HandState& state, common::TableSink& table,
                   const ChatParseOptions& options = {});

// True once any line of this process has been recognised as a stakes line, after which the
// rake schedule is off for good. Any thread.
bool stakesSeen();

}  // namespace watch
