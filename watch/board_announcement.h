// The board cards that the dealer chat names as they are dealt: the flop, turn and river lines
// read for their cards, beside the chat parser (which matches the same lines and drops the
// cards). Plain C++, no toolkit.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "common/canvas_card.h"

namespace watch {

// One announced board card: rank 2..14, suit 0..3 (clubs, diamonds, hearts, spades), and its
// board position, 0 to 2 for the flop, 3 for the turn, 4 for the river (board slot position + 2
// on the table canvas).
struct AnnouncedCard {
  common::CanvasCard card;
  int position = 0;
  friend bool operator==(const AnnouncedCard&, const AnnouncedCard&) = default;
};

// The cards of one flop (three), turn or river (one) line, in board order.
struct BoardAnnouncement {
  std::vector<AnnouncedCard> cards;
  friend bool operator==(const BoardAnnouncement&, const BoardAnnouncement&) = default;
};

// Reads a flop, turn or river line: the chat parser's texts ("Dealer: ** Dealing Flop ** [ c1,
// c2, c3 ]", "Dealer: ** Dealing Turn ** [ c ]", "... River ..."), searched anywhere in the
// line, the flop tried first, then the turn, then the river. Where the parser's patterns take
// two characters for a card, a ten may also be written with three ("10d"). A card is a rank
// (2 to 9, 10, T, J, Q, K, A) then a suit (c, d, h, s), each letter in either case; nothing
// when any card of the line is not one, or when a flop names a card twice. Any thread.
std::optional<BoardAnnouncement> ParseBoardAnnouncement(std::string_view line);

// The card text of one card as the chat writes it («As», «10d», «td»); nothing for anything
// else, surrounding spaces included.
std::optional<common::CanvasCard> ParseChatCard(std::string_view text);

// True when the line holds the chat parser's new-game text ("Dealer: Game #<digits> starts.",
// searched anywhere in the line): the board of the hand before is gone. Any thread.
bool StartsNewGame(std::string_view line);

}  // namespace watch
