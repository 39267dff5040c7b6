// Random cards for the table's dealing: a 15-bit generator of our own and the draw formula.
#pragma once

#include <cstdint>

#include "common/canvas_card.h"

namespace table {

// The classic linear congruential rand: next = next * 1103515245 + 12345, result
// (next / 65536) % 32768, so every draw is 0..32767 on every platform (the C library's
// rand() may return up to 2^31 - 1, which the draw formula does not expect).
class Rand15 {
 public:
  static constexpr int kMax = 32767;

  explicit Rand15(std::uint32_t seed) : m_next(seed) {}

  // The next draw, 0..kMax.
  int Next();

 private:
  std::uint32_t m_next;
};

// The current calendar time in seconds, as the generator's seed.
std::uint32_t CalendarTimeSeed();

// The card for draws r1, r2 (0..32767): rank 2 + floor(r1 * 13 / 32768), suit
// floor(r2 * 4 / 32768).
common::CanvasCard CardFromDraws(int r1, int r2);

// Draws r1 then r2 from `random` and returns CardFromDraws(r1, r2).
common::CanvasCard DrawRandomCard(Rand15& random);

}  // namespace table
