#include "table/random_card.h"

#include <cassert>
#include <ctime>

namespace table {

int Rand15::Next() {
  // Unsigned 32-bit wrap-around; bits 16..30 of the state are the same as with the
  // C standard's unsigned long, whatever its width.
  m_next = m_next * 1103515245u + 12345u;
  return static_cast<int>((m_next / 65536u) % 32768u);
}

std::uint32_t CalendarTimeSeed() { return static_cast<std::uint32_t>(std::time(nullptr)); }

common::CanvasCard CardFromDraws(int r1, int r2) {
  assert(r1 >= 0 && r1 <= Rand15::kMax && r2 >= 0 && r2 <= Rand15::kMax);
  // Double precision, then truncation: the products stay exact and below the divisor.
  const int rank = 2 + static_cast<int>(static_cast<double>(r1) * 13.0 / 32768.0);
  const int suit = static_cast<int>(static_cast<double>(r2) * 4.0 / 32768.0);
  return {rank, suit};
}

common::CanvasCard DrawRandomCard(Rand15& random) {
  const int r1 = random.Next();
  const int r2 = random.Next();
  return CardFromDraws(r1, r2);
}

}  // namespace table
