// Enumeration of every k-card subset of the deck that avoids a set of dead cards.
#pragma once

#include <array>

#include "cards/card_mask.h"

namespace cards {

inline constexpr int kMaxSubsetSize = 9;

// Calls fn(hand) for every k-card subset of the deck without a card of `dead`, where hand is
// `start` with the subset's cards added one at a time through start.add(Card) (start is a
// CardMask or a PartialHand; each level's partial hand is kept, so a step costs one add).
// Order: the first card runs from the highest card index down, each further card from just
// below the previous one down; with no dead cards the first pair is As Ks, the last 3h 2h.
// k = 0 calls fn(start) once. Returns false, calling nothing, when k is outside 0..9.
template <class Hand, class Fn>
bool forEachSubset(int k, CardMask dead, Hand start, Fn&& fn) {
  if (k < 0 || k > kMaxSubsetSize) return false;

  std::array<Card, kDeckSize> live{};
  int liveCount = 0;
  for (int index = kDeckSize - 1; index >= 0; --index) {
    const Card card{static_cast<std::uint8_t>(index)};
    if (!dead.contains(card)) live[liveCount++] = card;
  }
  if (k > liveCount) return true;

  // pos[d]: the live card chosen at level d; hands[d + 1]: start plus the cards of levels 0..d.
  std::array<int, kMaxSubsetSize> pos{};
  std::array<Hand, kMaxSubsetSize + 1> hands{};
  hands[0] = start;
  for (int d = 0; d < k; ++d) {
    pos[d] = d;
    hands[d + 1] = hands[d].add(live[d]);
  }
  for (;;) {
    fn(hands[k]);
    // Advance the deepest level that still has cards below it, then refill the levels under it.
    int d = k - 1;
    while (d >= 0 && pos[d] == liveCount - k + d) --d;
    if (d < 0) return true;
    ++pos[d];
    for (;;) {
      const auto level = d;
      hands[level + 1] = hands[level].add(live[pos[level]]);
      if (++d == k) break;
      pos[d] = pos[level] + 1;
    }
  }
}

// The subsets as card masks.
template <class Fn>
bool forEachSubset(int k, CardMask dead, Fn&& fn) {
  return forEachSubset(k, dead, CardMask{}, fn);
}

}  // namespace cards
