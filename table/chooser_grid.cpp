#include "table/chooser_grid.h"

#include "table/slot_geometry.h"

namespace table {

std::optional<common::CanvasCard> CardAtSheetPosition(int x, int y) {
  // The sheet's own control only receives presses inside it; anything else is not a pick.
  // Checking here also keeps a negative x, which would truncate to column 0, from mapping
  // to a card.
  if (x < 0 || y < 0 || x >= kSheetWidth || y >= kSheetHeight) return std::nullopt;
  const int column = x / kCardWidth;
  const int row = y / kCardHeight;
  int rank = column + 1;
  if (rank == 1 || rank == kSheetColumns) rank = 0;
  return common::CanvasCard{rank, row};
}

}  // namespace table
