#include "cards/evaluator.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace cards {
namespace {

using RankCounts = std::array<int, kRankCount>;

// Highest card of the best straight in a rank set, or -1. The wheel (A 2 3 4 5) counts as
// five-high.
int straightTop(std::uint32_t ranks) {
  for (int top = 12; top >= 4; --top) {
    const std::uint32_t run = 0x1Fu << (top - 4);
    if ((ranks & run) == run) return top;
  }
  constexpr std::uint32_t kWheel = 0x100Fu;  // ace, 2, 3, 4, 5
  return (ranks & kWheel) == kWheel ? 3 : -1;
}

// Up to `wanted` ranks held (count >= 1) from the highest down, skipping up to two ranks;
// places beyond the ranks available stay 0.
std::array<int, 5> highRanks(const RankCounts& counts, int wanted, int skipA = -1, int skipB = -1) {
  std::array<int, 5> out{};
  int found = 0;
  for (int rank = 12; rank >= 0 && found < wanted; --rank) {
    if (counts[rank] > 0 && rank != skipA && rank != skipB) out[found++] = rank;
  }
  return out;
}

// Highest rank held at least `atLeast` times other than `skip`, or -1.
int highestWith(const RankCounts& counts, int atLeast, int skip = -1) {
  for (int rank = 12; rank >= 0; --rank)
    if (counts[rank] >= atLeast && rank != skip) return rank;
  return -1;
}

// The best hand that ignores suits: everything but flushes.
HandValue valueOfRanks(const RankCounts& counts) {
  if (const int quads = highestWith(counts, 4); quads >= 0)
    return makeHandValue(kQuads, quads, highRanks(counts, 1, quads)[0]);

  const int trips = highestWith(counts, 3);
  if (trips >= 0) {
    if (const int pair = highestWith(counts, 2, trips); pair >= 0)
      return makeHandValue(kFullHouse, trips, pair);
  }

  std::uint32_t rankSet = 0;
  for (int rank = 0; rank < kRankCount; ++rank)
    if (counts[rank] > 0) rankSet |= 1u << rank;
  if (const int top = straightTop(rankSet); top >= 0) return makeHandValue(kStraight, top);

  if (trips >= 0) {
    const auto kickers = highRanks(counts, 2, trips);
    return makeHandValue(kTrips, trips, kickers[0], kickers[1]);
  }
  if (const int pair = highestWith(counts, 2); pair >= 0) {
    if (const int second = highestWith(counts, 2, pair); second >= 0)
      return makeHandValue(kTwoPair, pair, second, highRanks(counts, 1, pair, second)[0]);
    const auto kickers = highRanks(counts, 3, pair);
    return makeHandValue(kOnePair, pair, kickers[0], kickers[1], kickers[2]);
  }
  const auto high = highRanks(counts, 5);
  return makeHandValue(kNoPair, high[0], high[1], high[2], high[3], high[4]);
}

// The best flush or straight flush of one suit holding these ranks (five or more).
HandValue flushValue(std::uint32_t suitRanks) {
  if (const int top = straightTop(suitRanks); top >= 0) return makeHandValue(kStraightFlush, top);
  RankCounts counts{};
  for (int rank = 0; rank < kRankCount; ++rank) counts[rank] = (suitRanks >> rank) & 1;
  const auto high = highRanks(counts, 5);
  return makeHandValue(kFlush, high[0], high[1], high[2], high[3], high[4]);
}

// Calls fn(counts, scrambled key sum) for every rank multiset of at most seven cards with at most
// four of a rank.
template <class Fn>
void forEachRankMultiset(RankCounts& counts, int rank, int cardsLeft, std::uint32_t keySum,
                         Fn& fn) {
  if (rank == kRankCount) {
    fn(counts, keySum);
    return;
  }
  for (int n = 0; n <= std::min(4, cardsLeft); ++n) {
    counts[rank] = n;
    forEachRankMultiset(counts, rank + 1, cardsLeft - n,
                        keySum + static_cast<std::uint32_t>(n) * detail::kScrambledRankKeys[rank],
                        fn);
  }
  counts[rank] = 0;
}

// Places every row's sums in one shared slot array, largest rows first, each at the lowest
// displacement where all of them land on free slots. Candidate displacements are found by
// jumping between the free bits of a bitset, so the build takes milliseconds.
void buildPerfectHash(const std::vector<std::pair<std::uint32_t, HandValue>>& entries,
                      detail::EvalTables& tables) {
  using detail::EvalTables;
  constexpr std::size_t kRowCount = EvalTables::kRowCount;
  std::vector<std::vector<std::uint32_t>> rows(kRowCount);  // columns of each row
  for (const auto& entry : entries) {
    const std::uint32_t hash = entry.first & detail::kHashMask;
    rows[hash >> EvalTables::kRowShift].push_back(hash & EvalTables::kColumnMask);
  }
  std::vector<std::size_t> order(kRowCount);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) {
    return rows[a].size() > rows[b].size();
  });

  std::vector<std::uint64_t> used((entries.size() + EvalTables::kColumnMask) / 64 + 64, 0);
  auto isUsed = [&used](std::size_t slot) { return (used[slot / 64] >> (slot % 64) & 1) != 0; };
  // The first free slot at or after `from`.
  auto nextFree = [&used](std::size_t from) {
    for (std::size_t word = from / 64;; ++word) {
      if (word >= used.size()) used.resize(used.size() * 2, 0);
      std::uint64_t free = ~used[word];
      if (word == from / 64) free &= ~std::uint64_t{0} << (from % 64);
      if (free != 0) return word * 64 + static_cast<std::size_t>(std::countr_zero(free));
    }
  };

  tables.rowOffsets.fill(0);
  std::size_t slotCount = 0;
  for (const std::size_t row : order) {
    const auto& columns = rows[row];
    if (columns.empty()) break;
    const std::uint32_t anchor = *std::min_element(columns.begin(), columns.end());
    // The anchor column's slot must be free, so only free slots are tried for it.
    for (std::size_t slot = nextFree(anchor);; slot = nextFree(slot + 1)) {
      const std::size_t offset = slot - anchor;
      const std::size_t highest = offset + EvalTables::kColumnMask;
      if (highest / 64 >= used.size()) used.resize(highest / 64 + 1, 0);
      if (std::any_of(columns.begin(), columns.end(),
                      [&](std::uint32_t column) { return isUsed(column + offset); }))
        continue;
      tables.rowOffsets[row] = static_cast<std::uint32_t>(offset);
      for (const std::uint32_t column : columns) {
        used[(column + offset) / 64] |= std::uint64_t{1} << ((column + offset) % 64);
        slotCount = std::max(slotCount, column + offset + 1);
      }
      break;
    }
  }

  if (slotCount > EvalTables::kSlotCapacity) {
    std::fputs("cards: hand-value hash outgrew its table\n", stderr);
    std::abort();
  }
  tables.slotCount = slotCount;
  tables.values.fill(0);
  tables.types.fill(0);
  for (const auto& [sum, value] : entries) {
    const std::uint32_t slot = tables.slot(sum);
    tables.values[slot] = value;
    tables.types[slot] = static_cast<std::uint8_t>(handType(value));
  }
}

}  // namespace

HandValue evaluateByRules(CardMask cards) {
  RankCounts counts{};
  for (int suit = 0; suit < kSuitCount; ++suit)
    for (int rank = 0; rank < kRankCount; ++rank)
      counts[rank] += (cards.suitRanks(suit) >> rank) & 1;
  HandValue best = valueOfRanks(counts);
  for (int suit = 0; suit < kSuitCount; ++suit) {
    if (std::popcount(cards.suitRanks(suit)) >= 5)
      best = std::max(best, flushValue(cards.suitRanks(suit)));
  }
  return best;
}

namespace detail {

void buildEvalTables(EvalTables& tables) {
  tables.keySums.fill(0);
  tables.flushValues.fill(0);
  tables.flushTypes.fill(0);
  for (std::uint32_t ranks = 0; ranks < 8192; ++ranks) {
    for (int rank = 0; rank < kRankCount; ++rank)
      if (ranks >> rank & 1) tables.keySums[ranks] += kScrambledRankKeys[rank];
    if (std::popcount(ranks) >= 5) {
      tables.flushValues[ranks] = flushValue(ranks);
      tables.flushTypes[ranks] = static_cast<std::uint8_t>(handType(tables.flushValues[ranks]));
    }
  }

  std::vector<std::pair<std::uint32_t, HandValue>> entries;
  entries.reserve(76155);  // rank multisets of up to seven cards
  RankCounts counts{};
  auto collect = [&entries](const RankCounts& multiset, std::uint32_t keySum) {
    entries.emplace_back(keySum, valueOfRanks(multiset));
  };
  forEachRankMultiset(counts, 0, 7, 0, collect);
  buildPerfectHash(entries, tables);
}

EvalTables gEvalTables;

namespace {

// Priority 101, the first one open to programs: before every other static constructor.
struct BuildAtStart {
  BuildAtStart() { buildEvalTables(gEvalTables); }
} buildAtStart __attribute__((init_priority(101)));

}  // namespace
}  // namespace detail

PartialHand PartialHand::of(CardMask cards) {
  assert(cards.count() <= 7);
  std::uint64_t key = detail::kSuitCountStart + detail::gEvalTables.keySum(cards);
  for (int suit = 0; suit < kSuitCount; ++suit)
    key += static_cast<std::uint64_t>(std::popcount(cards.suitRanks(suit))) << (32 + 4 * suit);
  return PartialHand(key, cards.bits());
}

}  // namespace cards
