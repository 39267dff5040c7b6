// Speed of the card library: evaluation loops and subset enumeration.
#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

#include "cards/evaluator.h"
#include "cards/subsets.h"

namespace {

using cards::Card;
using cards::CardMask;
using cards::HandValue;
using cards::PartialHand;

// The number of 7-card subsets of 52 cards, C(52, 7). The nested loop visits each subset exactly
// once, so this is the item count of one iteration.
constexpr std::int64_t kSevenCardHands = 133'784'560;
// A fixed seed gives every run, and every benchmark, the same random hands.
constexpr unsigned kSeed = 20261213;

Card card(int index) { return Card{static_cast<std::uint8_t>(index)}; }

// Every 7-card hand, one card added per loop level, as a hand-written nested loop; the
// innermost level scores the six-card hand with its seventh card.
template <class Score>
std::uint64_t allSevenCardHands(Score score) {
  std::uint64_t checksum = 0;
  // Each level stops just above the number of cards still to add, so a > b > … > g >= 0. Every
  // level has a card left, and each set is reached once, in descending order. For example, a = 6
  // leaves exactly 5, 4, 3, 2, 1, 0 for the six inner levels.
  for (int a = 51; a >= 6; --a) {
    const PartialHand h1 = PartialHand{}.add(card(a));
    for (int b = a - 1; b >= 5; --b) {
      const PartialHand h2 = h1.add(card(b));
      for (int c = b - 1; c >= 4; --c) {
        const PartialHand h3 = h2.add(card(c));
        for (int d = c - 1; d >= 3; --d) {
          const PartialHand h4 = h3.add(card(d));
          for (int e = d - 1; e >= 2; --e) {
            const PartialHand h5 = h4.add(card(e));
            for (int f = e - 1; f >= 1; --f) {
              const PartialHand h6 = h5.add(card(f));
              // `score` gets the six-card hand and the seventh card separately. Its results are
              // summed so that the work cannot be discarded as unused.
              for (int g = f - 1; g >= 0; --g) checksum += score(h6, card(g));
            }
          }
        }
      }
    }
  }
  return checksum;
}

void BM_AllSevenCardHands(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        allSevenCardHands([](const PartialHand& h, Card last) { return h.valueWith(last); }));
  // The hand count is reported per timed iteration, so the rate shows hands per second.
  state.SetItemsProcessed(state.iterations() * kSevenCardHands);
}
BENCHMARK(BM_AllSevenCardHands)->Unit(benchmark::kMillisecond);

// The same enumeration scored with typeWith, for comparison with the full value.
void BM_AllSevenCardHandsTypeOnly(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        allSevenCardHands([](const PartialHand& h, Card last) { return h.typeWith(last); }));
  state.SetItemsProcessed(state.iterations() * kSevenCardHands);
}
BENCHMARK(BM_AllSevenCardHandsTypeOnly)->Unit(benchmark::kMillisecond);

void BM_AllFiveCardHands(benchmark::State& state) {
  for (auto _ : state) {
    std::uint64_t checksum = 0;
    cards::forEachSubset(5, CardMask{}, PartialHand{},
                         [&checksum](const PartialHand& h) { checksum += h.value(); });
    benchmark::DoNotOptimize(checksum);
  }
  // 2,598,960 is C(52, 5), the number of distinct five-card hands.
  state.SetItemsProcessed(state.iterations() * 2'598'960);
}
BENCHMARK(BM_AllFiveCardHands)->Unit(benchmark::kMillisecond);

// Random 7-card hands held in memory, fixed seed.
std::vector<std::array<Card, 7>> randomHands(std::size_t count) {
  std::mt19937 random(kSeed);
  std::array<std::uint8_t, cards::kDeckSize> deck{};
  for (int i = 0; i < cards::kDeckSize; ++i) deck[i] = static_cast<std::uint8_t>(i);
  std::vector<std::array<Card, 7>> hands(count);
  for (auto& hand : hands) {
    // This is a partial Fisher–Yates shuffle. Step i swaps a card picked from positions i..51 into
    // position i, so the seven cards are distinct. The deck is not reset between hands, but it
    // stays a permutation, so this still holds.
    for (int i = 0; i < 7; ++i) {  // a partial shuffle draws seven distinct cards
      std::uniform_int_distribution<int> pick(i, cards::kDeckSize - 1);
      std::swap(deck[i], deck[pick(random)]);
      hand[i] = Card{deck[i]};
    }
  }
  return hands;
}

// 1,048,576 hands, generated before the timed loop so that generation cost is left out.
constexpr std::size_t kRandomHands = 1 << 20;

void BM_RandomSevenCardHands(benchmark::State& state) {
  const auto hands = randomHands(kRandomHands);
  for (auto _ : state) {
    std::uint64_t checksum = 0;
    for (const auto& h : hands) {
      // Each hand is built card by card from an empty PartialHand, so the measured time includes
      // the seven adds.
      checksum += PartialHand{}
                      .add(h[0])
                      .add(h[1])
                      .add(h[2])
                      .add(h[3])
                      .add(h[4])
                      .add(h[5])
                      .add(h[6])
                      .value();
    }
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(hands.size()));
}
BENCHMARK(BM_RandomSevenCardHands)->Unit(benchmark::kMillisecond);

void BM_RandomSevenCardMasks(benchmark::State& state) {
  std::vector<CardMask> masks;
  // The masks are built outside the timed loop, so only cards::evaluate is measured.
  for (const auto& h : randomHands(kRandomHands)) {
    CardMask mask;
    for (const Card c : h) mask = mask.add(c);
    masks.push_back(mask);
  }
  for (auto _ : state) {
    std::uint64_t checksum = 0;
    for (const CardMask mask : masks) checksum += cards::evaluate(mask);
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(masks.size()));
}
BENCHMARK(BM_RandomSevenCardMasks)->Unit(benchmark::kMillisecond);

void BM_SubsetEnumeration(benchmark::State& state) {
  const int k = static_cast<int>(state.range(0));
  // Counts the subsets over all iterations together, so SetItemsProcessed gets the total rather
  // than a per-iteration figure.
  std::int64_t subsets = 0;
  for (auto _ : state) {
    std::uint64_t checksum = 0;
    cards::forEachSubset(k, CardMask{}, [&](CardMask mask) {
      checksum += mask.bits();
      ++subsets;
    });
    benchmark::DoNotOptimize(checksum);
  }
  state.SetItemsProcessed(subsets);
}
// k = 5 visits C(52, 5) = 2,598,960 subsets per iteration, and k = 7 visits C(52, 7) =
// 133,784,560.
BENCHMARK(BM_SubsetEnumeration)->Arg(5)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
