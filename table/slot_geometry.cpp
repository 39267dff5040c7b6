#include "table/slot_geometry.h"

#include <cassert>

namespace table {

Point SlotOrigin(int slot) {
  assert(slot >= 0 && slot < kSlotCount);
  constexpr int kY = 25;
  // The board starts 43 pixels right of the second hole card, not 42, hence the +46.
  if (slot == 0) return {5, kY};
  if (slot == 1) return {47, kY};
  return {42 * slot + 46, kY};
}

CardImage CardImageOf(int rank, int suit) {
  if (rank == 0) return {};
  assert(rank >= 2 && rank <= 14 && suit >= 0 && suit <= 3);
  // Column 0 of the sheet is a blank card, so rank r sits in column r - 1.
  return {false, {(rank - 1) * kCardWidth, suit * kCardHeight}};
}

}  // namespace table
