// One card on its way to the table canvas: what the chat parser, the screen scanner, the card
// chooser and the canvas itself hand each other, always with the slot beside it.
#pragma once

namespace common {

// A table card: rank 0 (none) or 2..14 (14 the ace), suit 0..3 (clubs, diamonds, hearts,
// spades). An empty slot keeps the suit it was given.
struct CanvasCard {
  int rank = 0;
  int suit = 0;
  friend bool operator==(const CanvasCard&, const CanvasCard&) = default;
};

}  // namespace common
