// Hand evaluation under the standard rules: the full value and the hand type alone.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "cards/card_mask.h"
#include "cards/hand_value.h"

namespace cards {

// The value of the cards a mask holds, whatever their number: the best hand they contain.
// Straights and flushes need five cards (the wheel's high card is the 5); fewer cards are
// valued by their pairs and highest ranks alone; the empty mask is 0. Any thread.
inline HandValue evaluate(CardMask cards);

// The hand type of evaluate(cards), at less cost. Any thread.
inline int evaluateType(CardMask cards);

// The same values from the rules written out plainly (rank counts and suit sets), for any
// number of cards. The fast tables are built from it; the fast paths use it for 8+ cards.
HandValue evaluateByRules(CardMask cards);

namespace detail {

// Per-rank keys whose sums are distinct for every multiset of up to seven cards with at
// most four of a rank (found by a greedy search for the smallest such keys; the largest
// sum, four aces and three kings, is 18,393,157 < 2^25).
inline constexpr std::array<std::uint32_t, kRankCount> kRankKeys = {
    1, 5, 24, 112, 521, 2247, 9244, 30823, 103066, 250154, 667453, 1526359, 3453520};

// The sums cluster badly, so they are looked up scrambled: times an odd multiplier modulo
// 2^25, a bijection that keeps them distinct. The lookups add scrambled keys instead, so no
// multiplication is left on the hot path: sum(key x M) = sum(key) x M (mod 2^25).
inline constexpr int kHashBits = 25;
inline constexpr std::uint32_t kHashMask = (1u << kHashBits) - 1;
inline constexpr std::uint32_t kScramble = 0x85EBCA6Bu;
inline constexpr std::array<std::uint32_t, kRankCount> kScrambledRankKeys = [] {
  std::array<std::uint32_t, kRankCount> keys{};
  for (int rank = 0; rank < kRankCount; ++rank)
    keys[rank] = (kRankKeys[rank] * kScramble) & kHashMask;
  return keys;
}();

// PartialHand's key: the scrambled rank-key sum in the low 32 bits (seven keys below 2^25
// never carry out of them) and a card count per suit in the nibbles of bits 32-47, each
// starting at 3 so that its top bit is set exactly when the suit holds five cards.
inline constexpr std::uint64_t kSuitCountStart = std::uint64_t{0x3333} << 32;
inline constexpr std::uint64_t kFlushBits = std::uint64_t{0x8888} << 32;

struct CardKey {
  std::uint64_t key;  // scrambled rank key + one in the suit's nibble
  std::uint64_t bit;  // the card's CardMask bit
};
inline constexpr std::array<CardKey, kDeckSize> kCardKeys = [] {
  std::array<CardKey, kDeckSize> keys{};
  for (int index = 0; index < kDeckSize; ++index) {
    const Card card{static_cast<std::uint8_t>(index)};
    keys[index] = {kScrambledRankKeys[card.rank()] | std::uint64_t{1} << (32 + 4 * card.suit()),
                   CardMask::of(card).bits()};
  }
  return keys;
}();

struct EvalTables {
  // Non-flush values by a perfect hash of the scrambled rank-key sum: its low kHashBits are
  // split into a row (high bits) and a column, and each row is displaced so that all the
  // sums of the row land on distinct slots. The 76,155 rank multisets fill 76,155 slots.
  static constexpr int kRowShift = 10;
  static constexpr std::uint32_t kColumnMask = (1u << kRowShift) - 1;
  static constexpr std::size_t kRowCount = std::size_t{1} << (kHashBits - kRowShift);
  static constexpr std::size_t kSlotCapacity = 80'000;

  std::array<std::uint32_t, 8192> keySums;  // by a 13-bit rank set: its scrambled keys' sum
  std::array<HandValue, 8192> flushValues;  // by a suit's rank set of 5+ ranks
  std::array<std::uint8_t, 8192> flushTypes;
  std::array<std::uint32_t, kRowCount> rowOffsets;
  std::array<HandValue, kSlotCapacity> values;    // non-flush value by slot
  std::array<std::uint8_t, kSlotCapacity> types;  // its type by slot
  std::size_t slotCount;

  std::uint32_t slot(std::uint32_t keySum) const {
    const std::uint32_t hash = keySum & kHashMask;
    return (hash & kColumnMask) + rowOffsets[hash >> kRowShift];
  }
  std::uint32_t keySum(CardMask cards) const {
    return keySums[cards.suitRanks(0)] + keySums[cards.suitRanks(1)] + keySums[cards.suitRanks(2)] +
           keySums[cards.suitRanks(3)];
  }
};

// Fills the tables (some 60 ms). Aborts if the hash outgrows kSlotCapacity, which the
// fixed keys never make it do.
void buildEvalTables(EvalTables& tables);

// Built during static initialisation, before any other of the program's static objects
// (so before main and before any thread exists), and read-only afterwards. A plain global
// rather than a function-local static: the hot loops would otherwise pay a guard check and
// the spills its possible call forces.
extern EvalTables gEvalTables;

// The rank set of the suit holding five or more of at most seven cards, or 0 if none.
inline std::uint32_t flushRanks(CardMask cards) {
  for (int suit = 0; suit < kSuitCount; ++suit) {
    const std::uint32_t ranks = cards.suitRanks(suit);
    if (std::popcount(ranks) >= 5) return ranks;
  }
  return 0;
}

}  // namespace detail

// The suit-blind part of evaluation, for code that counts by rank multisets rather than by
// cards: a multiset of at most seven ranks, at most four of each, is keyed by the sum of
// rankKey() over its cards (any order), and suitBlindType() gives the hand type its cards
// make when they hold no flush. Any thread.
constexpr std::uint32_t rankKey(int rank) { return detail::kScrambledRankKeys[rank]; }
inline std::uint32_t rankKeySum(CardMask cards) { return detail::gEvalTables.keySum(cards); }
inline int suitBlindType(std::uint32_t keySum) {
  const auto& tables = detail::gEvalTables;
  return tables.types[tables.slot(keySum)];
}

// A hand built one card at a time, for loops that add a card per level: each step is two
// additions, and value()/type() a lookup or two. Holds at most seven distinct cards.
class PartialHand {
 public:
  constexpr PartialHand() = default;
  // The hand of a mask of at most seven cards.
  static PartialHand of(CardMask cards);

  // This hand plus a card it does not hold yet.
  constexpr PartialHand add(Card card) const {
    const auto& key = detail::kCardKeys[card.index];
    return PartialHand(m_key + key.key, m_bits | key.bit);
  }
  constexpr CardMask cards() const { return CardMask::fromBits(m_bits); }
  HandValue value() const {
    const auto& tables = detail::gEvalTables;
    if (const std::uint64_t flush = m_key & detail::kFlushBits) [[unlikely]]
      return tables.flushValues[flushSuitRanks(flush)];
    return tables.values[tables.slot(static_cast<std::uint32_t>(m_key))];
  }
  int type() const {
    if (const std::uint64_t flush = m_key & detail::kFlushBits) [[unlikely]]
      return detail::gEvalTables.flushTypes[flushSuitRanks(flush)];
    return suitBlindType();
  }
  // value() and type() of this hand plus a card it does not hold, for a loop's innermost
  // level: the card's mask bit is only looked at when the hand turns out to hold a flush.
  HandValue valueWith(Card card) const {
    const auto& key = detail::kCardKeys[card.index];
    const std::uint64_t sum = m_key + key.key;
    if (const std::uint64_t flush = sum & detail::kFlushBits) [[unlikely]]
      return detail::gEvalTables.flushValues[suitRanksOf(m_bits | key.bit, flush)];
    return detail::gEvalTables.values[detail::gEvalTables.slot(static_cast<std::uint32_t>(sum))];
  }
  int typeWith(Card card) const {
    const auto& key = detail::kCardKeys[card.index];
    const std::uint64_t sum = m_key + key.key;
    if (const std::uint64_t flush = sum & detail::kFlushBits) [[unlikely]]
      return detail::gEvalTables.flushTypes[suitRanksOf(m_bits | key.bit, flush)];
    return cards::suitBlindType(static_cast<std::uint32_t>(sum));
  }
  // The type these cards make if their suits are ignored (as if they held no flush).
  int suitBlindType() const { return cards::suitBlindType(static_cast<std::uint32_t>(m_key)); }

 private:
  constexpr PartialHand(std::uint64_t key, std::uint64_t bits) : m_key(key), m_bits(bits) {}
  // The ranks, among `bits`, of the suit whose nibble has its flush bit set.
  static std::uint32_t suitRanksOf(std::uint64_t bits, std::uint64_t flushBits) {
    return CardMask::fromBits(bits).suitRanks((std::countr_zero(flushBits) - 32) / 4);
  }
  std::uint32_t flushSuitRanks(std::uint64_t flushBits) const {
    return suitRanksOf(m_bits, flushBits);
  }

  std::uint64_t m_key = detail::kSuitCountStart;  // see kSuitCountStart
  std::uint64_t m_bits = 0;                       // the cards, as CardMask bits
};

// With at most seven cards, a suit of five or more is the only flush and beats every hand
// without it (the two or fewer other cards cannot make a full house or quads), so the flush
// table alone decides; otherwise the suits do not matter and the rank multiset decides.
inline HandValue evaluate(CardMask cards) {
  if (cards.count() > 7) [[unlikely]]
    return evaluateByRules(cards);
  const auto& tables = detail::gEvalTables;
  if (const std::uint32_t flush = detail::flushRanks(cards)) [[unlikely]]
    return tables.flushValues[flush];
  return tables.values[tables.slot(tables.keySum(cards))];
}

inline int evaluateType(CardMask cards) {
  if (cards.count() > 7) [[unlikely]]
    return handType(evaluateByRules(cards));
  const auto& tables = detail::gEvalTables;
  if (const std::uint32_t flush = detail::flushRanks(cards)) [[unlikely]]
    return tables.flushTypes[flush];
  return tables.types[tables.slot(tables.keySum(cards))];
}

}  // namespace cards
