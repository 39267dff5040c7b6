// The card chooser's click mapping: a press on the card sheet to the card it picks.
#pragma once

#include <optional>

#include "common/canvas_card.h"

namespace table {

// The card under a press at (x, y), measured from the sheet's top-left pixel: rank
// column + 1 (2..14), suit = row (0..3); either blank column (0 or 14) gives rank 0 with the
// row's suit, which empties the target slot. A press outside the 600 x 216 sheet picks
// nothing (std::nullopt): the chooser then posts nothing and stays open.
std::optional<common::CanvasCard> CardAtSheetPosition(int x, int y);

}  // namespace table
