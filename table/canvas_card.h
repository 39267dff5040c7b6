// One card of the table view.
#pragma once

namespace table {

// A table card: rank 0 (none) or 2..14 (14 the ace), suit 0..3 (clubs, diamonds, hearts,
// spades). An empty slot keeps the suit it was given.
struct CanvasCard {
  int rank = 0;
  int suit = 0;
  friend bool operator==(const CanvasCard&, const CanvasCard&) = default;
};

}  // namespace table
