/*
 * Pins the dealing generator and the card it makes from draws. Rand15 must give fixed draws for
 * each seed and stay within 0..kMax. CardFromDraws turns one draw into the rank and the next draw
 * into the suit, and DrawRandomCard chains the two. Over many seeds, each of the 52 cards must
 * appear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "table/random_card.h"

namespace table {
namespace {

TEST(RandomCardTest, ClassicSequences) {
  struct Case {
    std::uint32_t seed;
    std::vector<int> first;
  };
  // Exact draws per seed, so any change to the generator's arithmetic shows here; seed 0 is used
  // as given and its first draw is 0.
  const Case cases[] = {
      {1, {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086}},
      {0, {0, 21468, 9988, 22117}},
  };
  for (const auto& c : cases) {
    Rand15 random(c.seed);
    for (std::size_t i = 0; i < c.first.size(); ++i)
      EXPECT_EQ(random.Next(), c.first[i]) << "seed " << c.seed << " draw " << i;
  }
}

TEST(RandomCardTest, DrawsStayWithinFifteenBits) {
  for (std::uint32_t seed : {0u, 1u, 42u, 0xffffffffu, 1700000000u}) {
    Rand15 random(seed);
    int high = 0;
    for (int i = 0; i < 100000; ++i) {
      const int r = random.Next();
      ASSERT_GE(r, 0) << "seed " << seed;
      ASSERT_LE(r, Rand15::kMax) << "seed " << seed;
      high = std::max(high, r);
    }
    EXPECT_GT(high, 32000) << "seed " << seed;  // the whole range is used
  }
}

TEST(RandomCardTest, DrawFormulaBoundaries) {
  struct Case {
    int r1, r2;
    common::CanvasCard card;
  };
  // Rank steps every 32768 / 13 draws (about 2520.6), suit every 8192.
  const Case cases[] = {
      {0, 0, {2, 0}},          {2520, 8191, {2, 0}},    {2521, 8192, {3, 1}},
      {16383, 16383, {8, 1}},  {16384, 16384, {8, 2}},  {30247, 24575, {13, 2}},
      {30248, 24576, {14, 3}}, {32767, 32767, {14, 3}},
  };
  // Cases sit around each boundary: 2520 × 13 = 32760 stays below 32768 and gives rank 2, while
  // 2521 × 13 = 32773 gives rank 3. The suit turns at 8192, 16384 and 24576.
  for (const auto& c : cases) EXPECT_EQ(CardFromDraws(c.r1, c.r2), c.card) << c.r1 << "," << c.r2;
}

TEST(RandomCardTest, RankDrawnFirstThenSuit) {
  Rand15 random(1);  // 16838, 5758, 10113, 17515
  // 16838 × 13 / 32768 is 6, so rank 8, and 5758 is below 8192, so suit 0. The second card takes
  // 10113, rank 6, and 17515, suit 2.
  EXPECT_EQ(DrawRandomCard(random), (common::CanvasCard{8, 0}));
  EXPECT_EQ(DrawRandomCard(random), (common::CanvasCard{6, 2}));
}

TEST(RandomCardTest, EveryCardIsDrawnOverManySeeds) {
  // Indexed by rank directly, so rows 0 and 1 stay unused; 200 seeds of 50 draws give 10000 cards.
  int seen[15][4] = {};
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    Rand15 random(seed);
    for (int i = 0; i < 50; ++i) {
      const common::CanvasCard card = DrawRandomCard(random);
      ASSERT_GE(card.rank, 2) << "seed " << seed;
      ASSERT_LE(card.rank, 14) << "seed " << seed;
      ASSERT_GE(card.suit, 0) << "seed " << seed;
      ASSERT_LE(card.suit, 3) << "seed " << seed;
      ++seen[card.rank][card.suit];
    }
  }
  for (int rank = 2; rank <= 14; ++rank)
    for (int suit = 0; suit < 4; ++suit) EXPECT_GT(seen[rank][suit], 0) << rank << "/" << suit;
}

}  // namespace
}  // namespace table
