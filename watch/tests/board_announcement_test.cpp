/*
 * Checks the chat-line parsers: ParseBoardAnnouncement reads flop, turn and river lines into cards
 * with board positions (flop 0 to 2, turn 3, river 4), ParseChatCard reads a single card text, and
 * StartsNewGame spots a new game line. Any card that fails to parse makes the whole announcement
 * refused.
 */
#include "watch/board_announcement.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace watch {
namespace {

// Suit numbers as the parsers give them: clubs 0, diamonds 1, hearts 2, spades 3.
constexpr int kClubs = 0;
constexpr int kDiamonds = 1;
constexpr int kHearts = 2;
constexpr int kSpades = 3;

// Turns a result into text, so a refusal and a card list compare as strings and print readably on
// failure.
std::string describe(const std::optional<BoardAnnouncement>& announcement) {
  if (!announcement) return "refused";
  std::ostringstream out;
  for (const AnnouncedCard& c : announcement->cards) {
    // Example: the Ah at position 0 gives "14/2@0 ".
    out << c.card.rank << "/" << c.card.suit << "@" << c.position << " ";
  }
  return out.str();
}

TEST(ParseBoardAnnouncementTest, ReadsTheFlopTurnAndRiverCardsWithTheirPositions) {
  struct Case {
    const char* line;
    std::vector<AnnouncedCard> cards;
  };
  // Ranks run from 2 to 14, with both "T" and "10" reading as 10, and letters are taken in either
  // case.
  const Case cases[] = {
      {"Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]",
       {{{14, kHearts}, 0}, {{7, kClubs}, 1}, {{2, kDiamonds}, 2}}},
      // Searched anywhere in the line, as the chat parser does.
      {"[12:01] Dealer: ** Dealing Flop ** [ Ts, 9s, 8s ] good luck",
       {{{10, kSpades}, 0}, {{9, kSpades}, 1}, {{8, kSpades}, 2}}},
      {"Dealer: ** Dealing Flop ** [ 10d, Jc, Qh ]",
       {{{10, kDiamonds}, 0}, {{11, kClubs}, 1}, {{12, kHearts}, 2}}},
      {"Dealer: ** Dealing Flop ** [ Jc, 10d, 10h ]",
       {{{11, kClubs}, 0}, {{10, kDiamonds}, 1}, {{10, kHearts}, 2}}},
      {"Dealer: ** Dealing Flop ** [ as, kd, qc ]",
       {{{14, kSpades}, 0}, {{13, kDiamonds}, 1}, {{12, kClubs}, 2}}},
      {"Dealer: ** Dealing Flop ** [ AS, KD, TC ]",
       {{{14, kSpades}, 0}, {{13, kDiamonds}, 1}, {{10, kClubs}, 2}}},
      {"Dealer: ** Dealing Turn ** [ Kd ]", {{{13, kDiamonds}, 3}}},
      {"Dealer: ** Dealing Turn ** [ 10s ]", {{{10, kSpades}, 3}}},
      {"Dealer: ** Dealing River ** [ 2c ]", {{{2, kClubs}, 4}}},
      {"Dealer: ** Dealing River ** [ td ]", {{{10, kDiamonds}, 4}}},
  };
  for (const Case& c : cases) {
    const std::optional<BoardAnnouncement> got = ParseBoardAnnouncement(c.line);
    // The expected list goes through describe as well, so the two texts compare the ranks, the
    // suits and the positions.
    EXPECT_EQ(describe(got), describe(BoardAnnouncement{c.cards})) << c.line;
  }
}

// Also refused: a duplicate card, a missing card, other spacing, a lowercase street name, or an
// empty line.
TEST(ParseBoardAnnouncementTest, RefusesTheWholeLineWhenAnyCardIsNotOne) {
  const char* const lines[] = {
      "Dealer: ** Dealing Flop ** [ Xx, 7c, 2d ]",
      "Dealer: ** Dealing Flop ** [ Ah, 7c, 1d ]",
      "Dealer: ** Dealing Flop ** [ Ah, 0c, 2d ]",
      "Dealer: ** Dealing Flop ** [ Ah, 7x, 2d ]",
      "Dealer: ** Dealing Flop ** [ Ah, Ah, 2d ]",  // the same card twice
      "Dealer: ** Dealing Flop ** [ hA, 7c, 2d ]",
      "Dealer: ** Dealing Flop ** [ A,, 7c, 2d ]",
      "Dealer: ** Dealing Flop ** [ ??, ??, ?? ]",
      "Dealer: ** Dealing Turn ** [ K  ]",
      "Dealer: ** Dealing Turn ** [ 11c ]",
      "Dealer: ** Dealing River ** [ 1Os ]",
      // Not the chat parser's texts: other spacing, a missing card, other words.
      "Dealer: ** Dealing Flop ** [Ah, 7c, 2d]",
      "Dealer: ** Dealing Flop ** [ Ah, 7c ]",
      "Dealer: ** Dealing flop ** [ Ah, 7c, 2d ]",
      "Dealer: ** Dealing Fourth ** [ Ah ]",
      "Dealer: Dealing River [ Ah ]",
      "",
  };
  for (const char* line : lines) {
    EXPECT_EQ(describe(ParseBoardAnnouncement(line)), "refused") << line;
  }
}

// Whitespace around the card, a suit before the rank, ranks 0 and 1, and "100" are all refused.
TEST(ParseChatCardTest, TakesRanksAndSuitsInEitherCaseAndTensInBothForms) {
  struct Case {
    const char* text;
    std::optional<common::CanvasCard> card;
  };
  const Case cases[] = {
      {"2c", common::CanvasCard{2, kClubs}},
      {"9D", common::CanvasCard{9, kDiamonds}},
      {"Th", common::CanvasCard{10, kHearts}},
      {"10S", common::CanvasCard{10, kSpades}},
      {"jc", common::CanvasCard{11, kClubs}},
      {"Qd", common::CanvasCard{12, kDiamonds}},
      {"kH", common::CanvasCard{13, kHearts}},
      {"As", common::CanvasCard{14, kSpades}},
      {"", std::nullopt},
      {"A", std::nullopt},
      {"1s", std::nullopt},
      {"0s", std::nullopt},
      {"Ax", std::nullopt},
      {"As ", std::nullopt},
      {" As", std::nullopt},
      {"100s", std::nullopt},
      {"sA", std::nullopt},
      {"Bs", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<common::CanvasCard> got = ParseChatCard(c.text);
    // Presence is compared first; the cards themselves are compared only when both sides hold one.
    EXPECT_EQ(got.has_value(), c.card.has_value()) << "«" << c.text << "»";
    if (got && c.card) {
      EXPECT_EQ(*got, *c.card) << "«" << c.text << "»";
    }
  }
}

// The game number must be digits after "#", and the line must say "starts".
TEST(StartsNewGameTest, FindsTheChatParsersNewGameText) {
  EXPECT_TRUE(StartsNewGame("Dealer: Game #4711 starts."));
  EXPECT_TRUE(StartsNewGame("12:00 Dealer: Game #1 starts!"));
  EXPECT_FALSE(StartsNewGame("Dealer: Game # starts."));
  EXPECT_FALSE(StartsNewGame("Dealer: Game #12 begins."));
  EXPECT_FALSE(StartsNewGame("Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]"));
}

}  // namespace
}  // namespace watch
