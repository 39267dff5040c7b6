/*
 * Pins the notation helpers with case tables and two exhaustive sweeps. Every table card's text
 * parses back to the same text. Every two-card mask text names its hand with the higher rank first
 * and "s" only when suited.
 */
#include <gtest/gtest.h>

#include <string>

#include "analysis/notation.h"
#include "cards/card.h"
#include "cards/card_mask.h"

namespace analysis {
namespace {

TEST(NotationTest, CardText) {
  struct Case {
    int rank, suit;
    const char* text;
  };
  // Rank and suit fall back to '?' independently: (14, 4) keeps its A.
  const Case cases[] = {{14, 3, "As"}, {10, 0, "Tc"}, {10, 2, "Th"}, {2, 1, "2d"},
                        {9, 2, "9h"},  {11, 0, "Jc"}, {12, 1, "Qd"}, {13, 3, "Ks"},
                        {0, 0, "?c"},  {15, 1, "?d"}, {14, 4, "A?"}, {14, -1, "A?"}};
  for (const auto& c : cases)
    EXPECT_EQ(CardText(c.rank, c.suit), c.text) << c.rank << "/" << c.suit;
}

TEST(NotationTest, CardTextParsesToTheSameCard) {
  // Table suits (clubs, diamonds, hearts, spades) meet the deck's only through text.
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      const std::string text = CardText(rank, suit);
      const auto card = cards::parseCard(text);
      ASSERT_TRUE(card.has_value()) << text;
      // A round trip through the deck's parser and printer for all 13 ranks by 4 suits.
      EXPECT_EQ(cards::cardText(*card), text);
    }
  }
  // A lower-case rank parses and prints upper-case.
  EXPECT_EQ(cards::cardText(*cards::parseCard("th")), "Th");
}

TEST(NotationTest, StartingHandName) {
  struct Case {
    std::string text;
    const char* name;
  };
  // The text with an embedded NUL has length 5 and 's' at positions 1 and 4, so it counts as
  // suited; position 2 is never read.
  const Case cases[] = {
      {"Kd Ah", "AK"},
      {"Ah Kd", "AK"},
      {"Ah Kh", "AKs"},
      {"7c 7d", "77"},
      {"Qs Qh", "QQ"},
      {"9h 8h", "98s"},
      {"2c Tc", "T2s"},
      {"As", ""},
      {"", ""},
      {"As K", ""},
      {"As Kd Qh", "AK"},  // only the first two cards count
      {"Jd Tc", "JT"},
      {"ts jh", "jt"},  // characters are copied as they stand
      {std::string("As\0Ks", 5), "AKs"},
  };
  for (const auto& c : cases) EXPECT_EQ(StartingHandName(c.text), c.name) << '"' << c.text << '"';
}

TEST(NotationTest, StartingHandNameOfEveryMaskText) {
  // Over all 1326 two-card masks the name has the higher rank first and "s" exactly when suited.
  for (int a = 0; a < cards::kDeckSize; ++a) {
    // b < a visits each unordered pair once: 52 * 51 / 2 = 1326 masks.
    for (int b = 0; b < a; ++b) {
      const cards::Card high{static_cast<std::uint8_t>(a)}, low{static_cast<std::uint8_t>(b)};
      const auto text = cards::CardMask::of(high).add(low).text();
      const auto name = StartingHandName(text);
      const bool suited = high.suit() == low.suit();
      ASSERT_EQ(name.size(), suited ? 3u : 2u) << text;
      // Card ranks index kRankChars directly, while CardText shifts its 2..14 ranks down by two.
      const int ra = std::max(high.rank(), low.rank()), rb = std::min(high.rank(), low.rank());
      EXPECT_EQ(name[0], cards::kRankChars[ra]) << text;
      EXPECT_EQ(name[1], cards::kRankChars[rb]) << text;
    }
  }
}

TEST(NotationTest, StartingHandGroup) {
  struct Case {
    const char* name;
    int group;
  };
  // The same ranks fall in different groups by suitedness: AKs is in 1 and AK in 2, 87s in 5 and
  // 87 in 8. Q8 gets 0 because only Q8s is listed.
  const Case cases[] =
      {
          {"AA", 1},  {"AKs", 1},  {"AK", 2},  {"AQ", 3}, {"AQs", 2}, {"KQ", 4},
          {"KQs", 2}, {"J8s", 6},  {"65s", 5}, {"T8", 8}, {"87", 8},  {"87s", 5},
          {"Q8s", 7}, {"22", 7},   {"Q8", 0},  {"72", 0}, {"", 0},    {"A", 0},
          {"K", 0},   {"AKs ", 0}, {"T", 0},   {"aa", 0},  // entries compare exactly
      };
  // Lower-case "aa" and a trailing blank find nothing, since entries compare byte for byte.
  for (const auto& c : cases) EXPECT_EQ(startingHandGroup(c.name), c.group) << '"' << c.name << '"';
}

TEST(NotationTest, OrdinalSuffix) {
  struct Case {
    int n;
    const char* suffix;
  };
  // Covers the teens of several hundreds and the plain last digits: 1221 ends in 21 for "st", and
  // 113 ends in 13 for "th".
  const Case cases[] = {{1, "st"},   {2, "nd"},    {3, "rd"},   {4, "th"},   {10, "th"},
                        {11, "th"},  {12, "th"},   {13, "th"},  {20, "th"},  {21, "st"},
                        {22, "nd"},  {23, "rd"},   {101, "st"}, {111, "th"}, {112, "th"},
                        {113, "th"}, {1226, "th"}, {1221, "st"}};
  for (const auto& c : cases) EXPECT_EQ(ordinalSuffix(c.n), c.suffix) << c.n;
}

}  // namespace
}  // namespace analysis
