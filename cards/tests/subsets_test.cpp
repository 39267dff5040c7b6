/*
 * Tests forEachSubset's enumeration: the order in which subsets come, how many come with and
 * without dead cards, which sizes are refused, and the overload that extends a PartialHand by each
 * subset. The expected order is rebuilt recursively by naiveSubsets and compared as whole text
 * sequences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cards/evaluator.h"
#include "cards/subsets.h"
#include "cards/tests/mask_of.h"

namespace cards {
namespace {

using testing::maskOf;

// Collects the texts in the order forEachSubset yields them.
std::vector<std::string> subsetTexts(int k, CardMask dead) {
  std::vector<std::string> out;
  forEachSubset(k, dead, [&out](CardMask subset) { out.push_back(subset.text()); });
  return out;
}

// The order written as nested choices: each card from just below the previous one down.
void naiveSubsets(int k, int below, CardMask dead, CardMask chosen, std::vector<std::string>& out) {
  if (k == 0) {
    out.push_back(chosen.text());
    return;
  }
  // Only indexes below the previous card are tried, so each subset appears once, highest card
  // first.
  for (int index = below - 1; index >= 0; --index) {
    const Card card{static_cast<std::uint8_t>(index)};
    if (!dead.contains(card)) naiveSubsets(k - 1, index, dead, chosen.add(card), out);
  }
}

TEST(SubsetsTest, FirstAndLastSubsets) {
  const auto pairs = subsetTexts(2, CardMask{});
  // C(52,2) pairs: the first takes the two highest card indexes, the last the two lowest.
  ASSERT_EQ(pairs.size(), 1326u);
  EXPECT_EQ(pairs.front(), "As Ks");
  EXPECT_EQ(pairs[1], "As Qs");
  EXPECT_EQ(pairs.back(), "3h 2h");

  EXPECT_EQ(subsetTexts(2, maskOf("As Kd")).front(), "Ks Qs");
  // 52 cards less the two dead ones.
  EXPECT_EQ(subsetTexts(1, maskOf("As Kd")).size(), 50u);
}

TEST(SubsetsTest, OrderMatchesNestedChoicesWithDeadCards) {
  const CardMask dead = maskOf("As Kd 7c 2h Th Qs");
  for (int k = 0; k <= 3; ++k) {
    std::vector<std::string> expected;
    naiveSubsets(k, kDeckSize, dead, CardMask{}, expected);
    EXPECT_EQ(subsetTexts(k, dead), expected) << k << " cards";
  }
}

TEST(SubsetsTest, CountsAndLimits) {
  struct Case {
    int k;
    CardMask dead;
    long long count;
  };
  const CardMask fiftyDead = CardMask::fullDeck().without(maskOf("2h 3h"));
  // C(50,5) = 2,118,760 for the two dead hearts. With only two live cards, k=2 gives exactly one
  // subset, and k=3 or 9 gives none yet still returns true.
  const Case cases[] = {
      {0, CardMask{}, 1},
      {1, CardMask{}, 52},
      {3, CardMask{}, 22100},
      {5, maskOf("Ah Kh"), 2118760},
      {0, CardMask::fullDeck(), 1},
      {2, fiftyDead, 1},
      {3, fiftyDead, 0},
      {9, fiftyDead, 0},
  };
  for (const auto& c : cases) {
    long long count = 0;
    EXPECT_TRUE(forEachSubset(c.k, c.dead, [&](CardMask subset) {
      EXPECT_EQ(subset.count(), c.k);
      EXPECT_FALSE(subset.intersects(c.dead));
      ++count;
    }));
    EXPECT_EQ(count, c.count) << c.k << " cards, dead " << c.dead.text();
  }

  int calls = 0;
  // A k of 10 or -1 is refused: false and not a single call, whereas k=9 above returns true.
  EXPECT_FALSE(forEachSubset(10, CardMask{}, [&calls](CardMask) { ++calls; }));
  EXPECT_FALSE(forEachSubset(-1, CardMask{}, [&calls](CardMask) { ++calls; }));
  EXPECT_EQ(calls, 0);
}

TEST(SubsetsTest, StartHandIsExtendedByEverySubset) {
  const CardMask hole = maskOf("Ah Kh");
  const CardMask board = maskOf("Qh Jh 2c");
  long long count = 0;
  forEachSubset(2, hole | board, PartialHand::of(hole | board), [&](const PartialHand& hand) {
    EXPECT_EQ(hand.cards().count(), 7);
    EXPECT_EQ(hand.value(), evaluate(hand.cards())) << hand.cards().text();
    ++count;
  });
  // Five dead cards leave 47, and C(47,2) = 1081 ways to reach seven cards.
  EXPECT_EQ(count, 1081);
}

}  // namespace
}  // namespace cards
