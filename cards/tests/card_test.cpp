/*
 * Checks card indexing, parsing and text round trips, CardMask text order and set operations, and
 * the hand-type names, significant-rank counts and value texts. Masks are built from card texts
 * through maskOf.
 */
#include <gtest/gtest.h>

#include "cards/card.h"
#include "cards/card_mask.h"
#include "cards/hand_value.h"
#include "cards/tests/mask_of.h"

namespace cards {
namespace {

using testing::maskOf;

TEST(CardTest, IndexIsRankPlusThirteenTimesSuit) {
  struct Case {
    const char* text;
    int index;
  };
  // In these cases the index is rank + 13 x suit, with hearts 0, diamonds 1, clubs 2 and spades 3.
  // Tc is 8 + 13 x 2 = 34. This is unlike CardMask's bit layout, which uses 16 x suit + rank.
  const Case cases[] = {{"2h", 0}, {"Ah", 12}, {"2d", 13}, {"Kd", 24}, {"Tc", 34}, {"As", 51}};
  for (const auto& c : cases) {
    const auto card = parseCard(c.text);
    ASSERT_TRUE(card.has_value()) << c.text;
    EXPECT_EQ(card->index, c.index) << c.text;
  }
}

TEST(CardTest, ParsesTwoCharactersInEitherCase) {
  struct Case {
    const char* text;
    const char* printed;  // nullptr: the parse fails
  };
  // Only the first two characters are read, rank then suit, in either case. A leading blank, a
  // two-character rank or a reversed order fails.
  const Case cases[] = {
      {"As", "As"},
      {"as", "As"},
      {"AS", "As"},
      {"aS", "As"},
      {"th", "Th"},
      {"Th", "Th"},
      {"2c", "2c"},
      {"Ash", "As"},  // characters after the first two are not
                      // examined
      {"Kd Ah", "Kd"},
      {"10h", nullptr},
      {"1h", nullptr},
      {"Ax", nullptr},
      {"Zs", nullptr},
      {"A", nullptr},
      {"", nullptr},
      {" As", nullptr},
      {"hA", nullptr},
  };
  for (const auto& c : cases) {
    const auto card = parseCard(c.text);
    if (c.printed == nullptr) {
      EXPECT_FALSE(card.has_value()) << '"' << c.text << '"';
    } else {
      ASSERT_TRUE(card.has_value()) << '"' << c.text << '"';
      EXPECT_EQ(cardText(*card), c.printed) << '"' << c.text << '"';
    }
  }
}

TEST(CardTest, TextRoundTripsForEveryCard) {
  for (int index = 0; index < kDeckSize; ++index) {
    const Card card{static_cast<std::uint8_t>(index)};
    const auto text = cardText(card);
    // Printing and then parsing gives back the same card for every one of the 52 indexes.
    EXPECT_EQ(parseCard(text), card) << text;
    EXPECT_EQ(text[0], kRankChars[card.rank()]);
    EXPECT_EQ(text[1], kSuitChars[card.suit()]);
  }
}

TEST(CardMaskTest, TextListsCardsInDescendingIndex) {
  struct Case {
    CardMask mask;
    const char* text;
  };
  // Descending index orders suits spades, clubs, diamonds, hearts, so 2s prints first whatever
  // order the input lists the cards in.
  const Case cases[] = {
      {maskOf("Kd As"), "As Kd"},
      {maskOf("Ah Kd"), "Kd Ah"},
      {maskOf("2h 2s 2d 2c"), "2s 2c 2d 2h"},
      {maskOf("Th"), "Th"},
      {CardMask{}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.mask.text(), c.text);

  const std::string deck = CardMask::fullDeck().text();
  // 52 two-character cards plus 51 blanks: 52 x 3 - 1 = 155.
  EXPECT_EQ(deck.size(), 52u * 3 - 1);
  EXPECT_EQ(deck.substr(0, 5), "As Ks");
  EXPECT_EQ(deck.substr(deck.size() - 5), "3h 2h");
}

TEST(CardMaskTest, SetOperations) {
  const CardMask hole = maskOf("Ah Kd");
  const CardMask board = maskOf("Kd 7c 2s");
  EXPECT_TRUE(hole.intersects(board));
  EXPECT_FALSE(hole.intersects(maskOf("7c")));
  EXPECT_EQ((hole | board).count(), 4);
  EXPECT_EQ((hole | board).without(board).text(), "Ah");
  EXPECT_TRUE(board.contains(*parseCard("7c")));
  EXPECT_FALSE(board.contains(*parseCard("7d")));
  // 7c is rank index 5 of clubs, so its suit's rank set is bit 5 alone.
  EXPECT_EQ(board.suitRanks(kClubs), 1u << 5);
  EXPECT_EQ(CardMask::fullDeck().count(), 52);
  // fromBits drops bits 13-15 of each 16-bit suit field, so a word of all ones becomes exactly the
  // 52-card deck.
  EXPECT_EQ(CardMask::fromBits(~std::uint64_t{0}), CardMask::fullDeck());
}

TEST(HandValueTest, TypeNamesAndSignificantRanks) {
  const char* names[] = {"NoPair", "OnePair", "TwoPair", "Trips",  "Straight",
                         "Flush",  "FlHouse", "Quads",   "StFlush"};
  const int ranks[] = {5, 4, 3, 3, 1, 5, 2, 2, 1};
  for (int type = 0; type < kHandTypeCount; ++type) {
    EXPECT_EQ(handTypeName(type), names[type]);
    EXPECT_EQ(significantRankCount(type), ranks[type]);
  }
  // Types 9 and -1 fall outside 0..8 and give the empty name.
  EXPECT_EQ(handTypeName(9), "");
  EXPECT_EQ(handTypeName(-1), "");
}

TEST(HandValueTest, ValueText) {
  struct Case {
    HandValue value;
    const char* text;
  };
  const Case cases[] = {
      {makeHandValue(kOnePair, 12, 11, 10, 9), "OnePair (A K Q J)"},
      {makeHandValue(kStraight, 7), "Straight (9)"},
      {makeHandValue(kFlush, 12, 9, 6, 4, 0), "Flush (A J 8 6 2)"},
      {makeHandValue(kNoPair, 12, 11), "NoPair (A K 2 2 2)"},
      {makeHandValue(kOnePair, 12), "OnePair (A 2 2 2)"},
      {makeHandValue(kTwoPair, 12, 11), "TwoPair (A K 2)"},
      {makeHandValue(kQuads, 12), "Quads (A 2)"},
      {makeHandValue(kFullHouse, 8, 3), "FlHouse (T 5)"},
      {makeHandValue(kStraightFlush, 3), "StFlush (5)"},
      {makeHandValue(kTrips, 0, 12, 11), "Trips (2 A K)"},
      {0, "NoPair (2 2 2 2 2)"},
      {makeHandValue(9, 1), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(valueText(c.value), c.text) << std::hex << c.value;
}

}  // namespace
}  // namespace cards
