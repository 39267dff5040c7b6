// Enumeration of every k-card subset of the deck that avoids a set of dead cards.
#pragma once

#include <array>

#include "cards/card_mask.h"

namespace cards {

inline constexpr int kMaxSubsetSize = 9;

// The cards of the deck outside a dead set, from the highest card index down, ready to be
// walked through their subsets any number of times.
class LiveCards {
 public:
  explicit LiveCards(CardMask dead) {
    for (int index = kDeckSize - 1; index >= 0; --index) {
      const Card card{static_cast<std::uint8_t>(index)};
      if (!dead.contains(card)) m_live[m_count++] = card;
    }
  }
  int count() const { return m_count; }

  // Calls fn(hand) for every k-card subset of the live cards, where hand is `start` with
  // the subset's cards added one at a time through start.add(Card) (start is a CardMask or
  // a PartialHand; each level's partial hand is kept, so a step costs one add). Order: the
  // first card runs from the highest card index down, each further card from just below
  // the previous one down; with no dead cards the first pair is As Ks, the last 3h 2h.
  // k = 0 calls fn(start) once. Returns false, calling nothing, when k is outside 0..9.
  template <class Hand, class Fn>
  bool forEachSubset(int k, Hand start, Fn&& fn) const {
    if (k < 0 || k > kMaxSubsetSize) return false;
    if (k > m_count) return true;
    const auto& live = m_live;
    const int liveCount = m_count;

    // The common small sizes as plain nested loops, which keep every partial hand in a
    // register; the general walk below gives the same order.
    switch (k) {
      case 0: fn(start); return true;
      case 1:
        for (int a = 0; a < liveCount; ++a) fn(start.add(live[a]));
        return true;
      case 2:
        for (int a = 0; a < liveCount - 1; ++a) {
          const Hand one = start.add(live[a]);
          for (int b = a + 1; b < liveCount; ++b) fn(one.add(live[b]));
        }
        return true;
      case 3:
        for (int a = 0; a < liveCount - 2; ++a) {
          const Hand one = start.add(live[a]);
          for (int b = a + 1; b < liveCount - 1; ++b) {
            const Hand two = one.add(live[b]);
            for (int c = b + 1; c < liveCount; ++c) fn(two.add(live[c]));
          }
        }
        return true;
      default: break;
    }

    // pos[d]: the live card chosen at level d; hands[d + 1]: start plus the cards of levels
    // 0..d.
    std::array<int, kMaxSubsetSize> pos{};
    std::array<Hand, kMaxSubsetSize + 1> hands{};
    hands[0] = start;
    for (int d = 0; d < k; ++d) {
      pos[d] = d;
      hands[d + 1] = hands[d].add(live[d]);
    }
    for (;;) {
      fn(hands[k]);
      // Advance the deepest level that still has cards below it, then refill those under it.
      int d = k - 1;
      while (d >= 0 && pos[d] == liveCount - k + d) --d;
      if (d < 0) return true;
      ++pos[d];
      for (;;) {
        hands[d + 1] = hands[d].add(live[pos[d]]);
        if (++d == k) break;
        pos[d] = pos[d - 1] + 1;
      }
    }
  }

 private:
  std::array<Card, kDeckSize> m_live{};
  int m_count = 0;
};

// LiveCards(dead).forEachSubset(k, start, fn): every k-card subset avoiding `dead`.
template <class Hand, class Fn>
bool forEachSubset(int k, CardMask dead, Hand start, Fn&& fn) {
  return LiveCards(dead).forEachSubset(k, start, fn);
}

// The subsets as card masks.
template <class Fn>
bool forEachSubset(int k, CardMask dead, Fn&& fn) {
  return forEachSubset(k, dead, CardMask{}, fn);
}

}  // namespace cards
