// A set of cards of the standard deck, as one 64-bit word.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "cards/card.h"

namespace cards {

// Bit layout (ours): card (rank, suit) is bit 16 x suit + rank, so each suit's ranks are one
// 13-bit field and a higher bit is always a higher card index.
class CardMask {
 public:
  constexpr CardMask() = default;

  static constexpr CardMask of(Card card) { return CardMask(bitOf(card)); }
  static constexpr CardMask fromBits(std::uint64_t bits) { return CardMask(bits & kDeckBits); }
  // All 52 cards.
  static constexpr CardMask fullDeck() { return CardMask(kDeckBits); }

  constexpr std::uint64_t bits() const { return m_bits; }
  constexpr bool empty() const { return m_bits == 0; }
  constexpr int count() const { return std::popcount(m_bits); }
  constexpr bool contains(Card card) const { return (m_bits & bitOf(card)) != 0; }
  // True when the two sets share at least one card.
  constexpr bool intersects(CardMask other) const { return (m_bits & other.m_bits) != 0; }

  constexpr CardMask add(Card card) const { return CardMask(m_bits | bitOf(card)); }
  constexpr CardMask without(CardMask other) const { return CardMask(m_bits & ~other.m_bits); }
  constexpr CardMask operator|(CardMask other) const { return CardMask(m_bits | other.m_bits); }
  constexpr CardMask operator&(CardMask other) const { return CardMask(m_bits & other.m_bits); }
  constexpr CardMask& operator|=(CardMask other) {
    m_bits |= other.m_bits;
    return *this;
  }

  // The ranks held in one suit (0..3) as a 13-bit set, bit 0 the deuce.
  constexpr std::uint32_t suitRanks(int suit) const {
    return static_cast<std::uint32_t>(m_bits >> (16 * suit)) & kSuitBits;
  }

  // Calls fn(Card) for every card held, from the highest card index down.
  template <class Fn>
  constexpr void forEachDescending(Fn&& fn) const {
    for (std::uint64_t rest = m_bits; rest != 0;) {
      const int bit = 63 - std::countl_zero(rest);
      rest &= ~(std::uint64_t{1} << bit);
      fn(Card::of(bit % 16, bit / 16));
    }
  }

  // The cards in descending card index (spades A..2, clubs, diamonds, hearts), one blank
  // between them: {Kd, As} is "As Kd"; the empty set gives "".
  std::string text() const;

  friend constexpr bool operator==(CardMask, CardMask) = default;

 private:
  static constexpr std::uint32_t kSuitBits = 0x1FFF;
  static constexpr std::uint64_t kDeckBits = 0x1FFF'1FFF'1FFF'1FFFull;

  constexpr explicit CardMask(std::uint64_t bits) : m_bits(bits) {}
  static constexpr std::uint64_t bitOf(Card card) {
    return std::uint64_t{1} << (16 * card.suit() + card.rank());
  }

  std::uint64_t m_bits = 0;
};

}  // namespace cards
