/*
 * Checks the hand evaluator against a slow reference built from the hand rules. The checks cover
 * fixed examples, exhaustive surveys of every hand of up to seven cards, random larger hands, and
 * the agreement of PartialHand's incremental values with evaluate(), evaluateType() and
 * evaluateByRules(). referenceValue scores at most five cards directly, and referenceBest takes
 * the largest value over all five-card subsets, which relies on a larger HandValue being the
 * stronger hand. The slowest test memoises every five-card value in FiveCardMemo and splits its
 * walk over two threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cards/evaluator.h"
#include "cards/subsets.h"
#include "cards/tests/mask_of.h"

namespace cards {
namespace {

using testing::maskOf;

// Cards come out highest first, so element 0 is the top card; FiveCardMemo reverses this to get
// ascending indexes.
std::vector<Card> cardsOf(CardMask mask) {
  std::vector<Card> out;
  mask.forEachDescending([&out](Card card) { out.push_back(card); });
  return out;
}

// The rules for at most five cards, written the long way round: rank groups ordered by size,
// then by rank; their ranks are the significant ranks (a straight's only its top).
HandValue referenceValue(const std::vector<Card>& hand) {
  // Rank 0 is the deuce and 12 the ace, as the wheel check below and the printed texts ("Straight
  // (5)" for A 2 3 4 5) bear out.
  std::array<int, kRankCount> counts{};
  for (const Card card : hand) ++counts[card.rank()];
  std::vector<std::pair<int, int>> groups;  // (count, rank), largest groups first, then highest
  for (int rank = 12; rank >= 0; --rank)
    if (counts[rank] > 0) groups.emplace_back(counts[rank], rank);
  // The stable sort keeps equal-sized groups in the descending rank order they were added in: Ks
  // Kc Ad Ah gives (2,A) then (2,K).
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });

  // Flushes and straights need exactly five cards; shorter hands can score only by rank groups.
  const bool five = hand.size() == 5;
  const bool flush = five && std::all_of(hand.begin(), hand.end(),
                                         [&](Card c) { return c.suit() == hand[0].suit(); });
  int straightTop = -1;
  if (five && groups.size() == 5) {
    // Five distinct ranks whose top and bottom differ by 4 make a straight: T down to 6 is ranks 8
    // to 4, so the top is 8.
    if (groups[0].second - groups[4].second == 4) straightTop = groups[0].second;
    // The ace sorts first and the next rank is 3 (the five), so A 5 4 3 2 gets straightTop 3 and
    // prints as "Straight (5)".
    if (groups[0].second == 12 && groups[1].second == 3) straightTop = 3;  // A 5 4 3 2
  }
  // An empty hand has no groups, so both counts are 0 and it scores as NoPair.
  const int largest = groups.empty() ? 0 : groups[0].first;
  const int second = groups.size() > 1 ? groups[1].first : 0;

  int type = kNoPair;
  // Types are tested from the strongest down, so a straight flush is never taken for a flush or a
  // straight, and a full house beats trips.
  if (straightTop >= 0 && flush) type = kStraightFlush;
  else if (largest == 4) type = kQuads;
  else if (largest == 3 && second == 2) type = kFullHouse;
  else if (flush) type = kFlush;
  else if (straightTop >= 0) type = kStraight;
  else if (largest == 3) type = kTrips;
  else if (largest == 2 && second == 2) type = kTwoPair;
  else if (largest == 2) type = kOnePair;

  // A straight's value carries only its top rank.
  if (type == kStraight || type == kStraightFlush) return makeHandValue(type, straightTop);
  std::array<int, 5> ranks{};
  // Unused slots stay 0, the deuce, which is why short hands print their missing kickers as 2: As
  // Kd gives "NoPair (A K 2 2 2)".
  for (std::size_t i = 0; i < groups.size() && i < 5; ++i) ranks[i] = groups[i].second;
  return makeHandValue(type, ranks[0], ranks[1], ranks[2], ranks[3], ranks[4]);
}

// Any number of cards: the exact rules up to five, the best five-card subset beyond.
HandValue referenceBest(CardMask mask) {
  const std::vector<Card> hand = cardsOf(mask);
  // Up to five cards are scored whole, the empty hand included.
  if (hand.size() <= 5) return referenceValue(hand);
  HandValue best = 0;
  std::vector<bool> pick(hand.size(), false);
  // pick starts as five trues and then falses, its largest arrangement. prev_permutation steps
  // down through every other arrangement before returning false, so each five-card subset is
  // scored once: 21 for seven cards.
  std::fill(pick.begin(), pick.begin() + 5, true);
  do {
    std::vector<Card> five;
    for (std::size_t i = 0; i < hand.size(); ++i)
      if (pick[i]) five.push_back(hand[i]);
    best = std::max(best, referenceValue(five));
  } while (std::prev_permutation(pick.begin(), pick.end()));
  return best;
}

TEST(EvaluatorTest, Examples) {
  struct Case {
    const char* cards;
    const char* text;
  };
  // These hands run from 0 to 11 cards. They include a third pair as kicker, quads beside three
  // kings, a flush with a spare pair, and a straight flush beside a higher plain straight.
  const Case cases[] = {
      {"", "NoPair (2 2 2 2 2)"},
      {"As Kd", "NoPair (A K 2 2 2)"},
      {"As Ah", "OnePair (A 2 2 2)"},
      {"Ks Kc Ad Ah", "TwoPair (A K 2)"},
      {"As Ac Ad Ah", "Quads (A 2)"},
      {"7s 7c 7d", "Trips (7 2 2)"},
      {"Ah 2c 3d 4s 5h", "Straight (5)"},
      {"Ah 2c 3d 4s 5h 6h", "Straight (6)"},
      {"Ah Kc Qd Js Th 9h", "Straight (A)"},
      {"9h 8h 7h 6h 5h Js Ts", "StFlush (9)"},  // beats the plain jack-high straight
      {"Ah 2h 3h 4h 5h", "StFlush (5)"},
      {"Ah Jh 8h 6h 2h Kh 3h", "Flush (A K J 8 6)"},
      {"Ah Ad Kc Ks Qh Qd 2c", "TwoPair (A K Q)"},
      {"Ah Ad Kc Ks 2h 2d 3c", "TwoPair (A K 3)"},
      {"Ah Ad Kc Ks 2h 2d", "TwoPair (A K 2)"},  // the third pair is the kicker
      {"Ah Ad Ac Kc Ks Kh 2d", "FlHouse (A K)"},
      {"2h 2d 2c Kc Ks 3h 3d", "FlHouse (2 K)"},
      {"Ah Ad Ac As Kc Ks Kh", "Quads (A K)"},
      {"5h 5d 5c 5s 2c", "Quads (5 2)"},
      {"Ah Kh Qh Jh 9h Ad Ac", "Flush (A K Q J 9)"},
      {"Ah Kh Qh Jh Th 9h 8h 7h", "StFlush (A)"},             // eight cards
      {"Ah Ad Ac As Kh Kd Kc Ks 2c", "Quads (A K)"},          // nine cards
      {"Ah Kh Qh Jh 9h As Ks Qs Js 9s Ad", "FlHouse (A K)"},  // eleven cards
  };
  for (const auto& c : cases) {
    const CardMask mask = maskOf(c.cards);
    const HandValue value = evaluate(mask);
    EXPECT_EQ(valueText(value), c.text) << c.cards;
    EXPECT_EQ(value, referenceBest(mask)) << c.cards;
    EXPECT_EQ(value, evaluateByRules(mask)) << c.cards;
    EXPECT_EQ(evaluateType(mask), handType(value)) << c.cards;
  }
}

// The result of one exhaustive survey: typeCounts is indexed by handType, and distinctValues
// counts values seen at least once.
struct SizeSurvey {
  std::array<std::uint64_t, kHandTypeCount> typeCounts{};
  std::uint64_t distinctValues = 0;
  std::uint64_t mismatches = 0;  // the fast paths disagreeing with each other
};

// Every n-card hand through PartialHand, evaluate() and evaluateType().
SizeSurvey surveyAllHands(int n) {
  SizeSurvey survey;
  // Values use 4 + 20 bits: index the seen-set by type and the five rank nibbles.
  std::vector<bool> seen(std::size_t{kHandTypeCount} << 20, false);
  forEachSubset(n, CardMask{}, PartialHand{}, [&](const PartialHand& hand) {
    const HandValue value = hand.value();
    const int type = handType(value);
    ++survey.typeCounts[type];
    // Putting the type above the 20 rank bits gives each distinct value its own slot in seen.
    const std::size_t seenAt = std::size_t(type) << 20 | (value & 0xFFFFF);
    if (!seen[seenAt]) {
      seen[seenAt] = true;
      ++survey.distinctValues;
    }
    if (hand.type() != type || evaluate(hand.cards()) != value ||
        evaluateType(hand.cards()) != type) {
      // Only the first five disagreements are logged, so a broken fast path does not flood the
      // output while the count stays exact.
      if (++survey.mismatches <= 5)
        ADD_FAILURE() << "fast paths disagree on " << hand.cards().text();
    }
  });
  return survey;
}

TEST(EvaluatorTest, TypeCountsOverAllFiveCardHands) {
  const SizeSurvey survey = surveyAllHands(5);
  // These sum to 2,598,960, the number of five-card hands from 52 cards.
  const std::array<std::uint64_t, kHandTypeCount> expected = {
      1'302'540, 1'098'240, 123'552, 54'912, 10'200, 5'108, 3'744, 624, 40};
  EXPECT_EQ(survey.typeCounts, expected);
  EXPECT_EQ(survey.mismatches, 0u);
}

TEST(EvaluatorTest, TypeCountsOverAllSevenCardHands) {
  const SizeSurvey survey = surveyAllHands(7);
  const std::array<std::uint64_t, kHandTypeCount> expected = {23'294'460, 58'627'800, 31'433'400,
                                                              6'461'620,  6'180'020,  4'047'644,
                                                              3'473'184,  224'848,    41'584};
  EXPECT_EQ(survey.typeCounts, expected);
  std::uint64_t total = 0;
  for (const auto count : survey.typeCounts) total += count;
  // C(52,7): every seven-card hand is visited exactly once.
  EXPECT_EQ(total, 133'784'560u);
  EXPECT_EQ(survey.distinctValues, 4824u);
  EXPECT_EQ(survey.mismatches, 0u);
}

TEST(EvaluatorTest, DistinctValuesByHandSize) {
  // Seven cards (4824 values) are counted with the type counts above.
  const std::uint64_t expected[] = {1, 13, 91, 455, 1820, 7462, 6075};
  for (int n = 0; n <= 6; ++n) {
    const SizeSurvey survey = surveyAllHands(n);
    EXPECT_EQ(survey.distinctValues, expected[n]) << n << " cards";
    EXPECT_EQ(survey.mismatches, 0u) << n << " cards";
  }
}

TEST(EvaluatorTest, UpToFourCardsFollowTheReference) {
  for (int n = 0; n <= 4; ++n) {
    // ASSERT_EQ inside the lambda returns only from the lambda, so the walk goes on after a
    // failure.
    forEachSubset(n, CardMask{}, [&](CardMask mask) {
      ASSERT_EQ(evaluate(mask), referenceBest(mask)) << mask.text();
    });
  }
}

TEST(EvaluatorTest, EightOrMoreCardsGiveTheBestHandTheyContain) {
  // The seed is fixed so a failure can be reproduced; it is printed with the failing hand.
  const unsigned seed = 20261213;
  std::mt19937 random(seed);
  std::array<std::uint8_t, kDeckSize> deck{};
  for (int i = 0; i < kDeckSize; ++i) deck[i] = static_cast<std::uint8_t>(i);
  for (int trial = 0; trial < 3000; ++trial) {
    std::shuffle(deck.begin(), deck.end(), random);
    // Hand sizes cycle through 8 to 12, with 600 trials each.
    const int n = 8 + trial % 5;
    CardMask mask;
    // The first n cards of the shuffled deck, all distinct.
    for (int i = 0; i < n; ++i) mask = mask.add(Card{deck[i]});
    ASSERT_EQ(evaluate(mask), referenceBest(mask)) << mask.text() << " (seed " << seed << ")";
    ASSERT_EQ(evaluateType(mask), handType(referenceBest(mask))) << mask.text();
  }
}

TEST(EvaluatorTest, ValueWithACardEqualsTheHandWithThatCard) {
  const unsigned seed = 7;
  std::mt19937 random(seed);
  std::array<std::uint8_t, kDeckSize> deck{};
  for (int i = 0; i < kDeckSize; ++i) deck[i] = static_cast<std::uint8_t>(i);
  for (int trial = 0; trial < 50'000; ++trial) {
    std::shuffle(deck.begin(), deck.end(), random);
    const int n = trial % 7;  // 0..6 cards, then every other card as the last one
    PartialHand hand;
    for (int i = 0; i < n; ++i) hand = hand.add(Card{deck[i]});
    // Every card not already in the hand is tried as the last one, 52 - n of them.
    for (int i = n; i < kDeckSize; ++i) {
      const Card last{deck[i]};
      ASSERT_EQ(hand.valueWith(last), hand.add(last).value())
          << hand.cards().text() << " + " << cardText(last);
      ASSERT_EQ(hand.typeWith(last), hand.add(last).type())
          << hand.cards().text() << " + " << cardText(last);
    }
  }
}

// The slot count is pinned to a fixed figure, so a table that grows a single slot fails here.
TEST(EvaluatorTest, HashIsMinimal) {
  // One slot per rank multiset of up to seven cards: the table is as small as it can be.
  EXPECT_EQ(detail::gEvalTables.slotCount, 76'155u);
}

TEST(EvaluatorTest, PartialHandOfAMaskMatchesTheCardByCardHand) {
  const CardMask mask = maskOf("Ah Kh Qh Jh 9s 9d 2c");
  PartialHand byCards;
  mask.forEachDescending([&byCards](Card card) { byCards = byCards.add(card); });
  EXPECT_EQ(PartialHand::of(mask).value(), byCards.value());
  EXPECT_EQ(PartialHand::of(mask).cards(), mask);
  // There are only four hearts and no ten, so there is neither a flush nor a straight: the nines
  // pair with A K Q as kickers.
  EXPECT_EQ(valueText(byCards.value()), "OnePair (9 A K Q)");
}

// The differential over every 5-, 6- and 7-card hand: each hand's value against the best of
// its five-card subsets under the reference rules (memoised by subset, split over threads).
class FiveCardMemo {
 public:
  // Pascal's rule fills C(n,k) for k up to 5. C(0,k) is 0 for k > 0, which zeroes the terms for
  // small card indexes in index().
  FiveCardMemo() {
    for (int n = 0; n <= kDeckSize; ++n) {
      m_choose[n][0] = 1;
      for (int k = 1; k <= 5; ++k)
        m_choose[n][k] = n == 0 ? 0 : m_choose[n - 1][k - 1] + m_choose[n - 1][k];
    }
    // C(52,5) = 2,598,960 slots, one per five-card hand.
    m_values.resize(m_choose[kDeckSize][5]);
    forEachSubset(5, CardMask{}, [this](CardMask mask) {
      const auto cards = cardsOf(mask);
      // cardsOf gives descending cards, so they are reversed into the ascending order index()
      // needs.
      m_values[index({cards[4].index, cards[3].index, cards[2].index, cards[1].index,
                      cards[0].index})] = referenceValue(cards);
    });
  }
  // ascending card indexes
  std::uint32_t index(const std::array<std::uint8_t, 5>& c) const {
    // This is the combinatorial number system: for ascending indexes, the sum of C(c[i], i+1) is a
    // unique rank from 0 to C(52,5)-1. {0,1,2,3,4} gives 0, and {0,1,2,3,5} gives C(5,5) = 1.
    std::uint32_t at = 0;
    for (int i = 0; i < 5; ++i) at += m_choose[c[i]][i + 1];
    return at;
  }
  HandValue best(const std::array<std::uint8_t, 7>& ascending, int n) const {
    HandValue best = 0;
    // Each set bit of leave drops one card, and only masks dropping n-5 cards are used: n=7 scores
    // 21 of 128 masks, and n=5 only leave 0.
    for (std::uint32_t leave = 0; leave < (1u << n); ++leave) {
      if (std::popcount(leave) != n - 5) continue;
      std::array<std::uint8_t, 5> five{};
      int k = 0;
      // Kept cards stay ascending because i rises.
      for (int i = 0; i < n; ++i)
        if (!(leave >> i & 1)) five[k++] = ascending[i];
      best = std::max(best, m_values[index(five)]);
    }
    return best;
  }

 private:
  // Rows for n from 0 to 52 and columns for k from 0 to 5; zero-initialised, with column 0 set to
  // 1 by the constructor.
  std::uint32_t m_choose[kDeckSize + 1][6]{};
  // The reference value of every five-card hand, at the position index() gives it.
  std::vector<HandValue> m_values;
};

// A hand on which the evaluator and the reference disagree, as the log shows it.
struct Mismatch {
  CardMask cards;
  HandValue partial = 0;    // PartialHand::value
  HandValue evaluated = 0;  // evaluate()
  HandValue reference = 0;  // the best five-card subset under the reference rules
};

// Each value is shown both as text and as eight hex digits, so the raw encodings can be compared.
std::string describe(const Mismatch& m) {
  const auto value = [](HandValue v) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%08X", v);
    return valueText(v) + " [" + hex + "]";
  };
  return m.cards.text() + ": PartialHand " + value(m.partial) + ", evaluate " + value(m.evaluated) +
         ", reference " + value(m.reference);
}

TEST(EvaluatorSlow, EveryFiveSixAndSevenCardHandMatchesTheReference) {
  const FiveCardMemo memo;
  for (int n = 5; n <= 7; ++n) {
    // One counter and one first mismatch per thread, so the two threads never write the same
    // element.
    std::array<std::uint64_t, 2> mismatches{};
    std::array<std::optional<Mismatch>, 2> firstMismatch;
    auto check = [&](int part) {
      // The two threads take alternate highest cards.
      for (int top = kDeckSize - 1; top >= n - 1; --top) {
        // Thread 0 takes the even top cards and thread 1 the odd ones.
        if (top % 2 != part) continue;
        const Card topCard{static_cast<std::uint8_t>(top)};
        CardMask below;  // the cards above `top` are dead, so `top` is the highest card
        // The loop starts at top itself, so the top card is dead too: it is already in the start
        // hand and must not be chosen again.
        for (int i = top; i < kDeckSize; ++i) below = below.add(Card{static_cast<std::uint8_t>(i)});
        // Each n-card hand is visited exactly once, under its highest card.
        forEachSubset(n - 1, below, PartialHand{}.add(topCard), [&](const PartialHand& hand) {
          std::array<std::uint8_t, 7> ascending{};
          int at = n;
          // Descending cards are written from the end, so ascending[0] is the lowest card, as
          // memo.best needs.
          hand.cards().forEachDescending([&](Card c) { ascending[--at] = c.index; });
          const HandValue reference = memo.best(ascending, n);
          const HandValue evaluated = evaluate(hand.cards());
          // A hand counts as a mismatch when the incremental value differs from the reference, or
          // when evaluate() differs from the incremental value.
          if (hand.value() != reference || evaluated != hand.value()) {
            if (++mismatches[part] == 1)
              firstMismatch[part] = Mismatch{hand.cards(), hand.value(), evaluated, reference};
          }
        });
      }
    };
    // The second thread only reads memo and its own slots; the join comes before the counters are
    // summed.
    std::thread other(check, 1);
    check(0);
    other.join();
    const std::uint64_t total = mismatches[0] + mismatches[1];
    EXPECT_EQ(total, 0u) << n << " cards";
    for (const auto& first : firstMismatch) {
      if (first)
        ADD_FAILURE() << n << " cards, first differing hand of one thread: " << describe(*first);
    }
  }
}

}  // namespace
}  // namespace cards
