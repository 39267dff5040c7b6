// How the chat parser reaches the table canvas without knowing it: the program installs an
// implementation that posts to the canvas; tests install a recorder.
#pragma once

namespace common {

class TableSink {
 public:
  virtual ~TableSink() = default;
  // Queues one placement for the table canvas (slot pos, card rank, suit). Any thread; never waits.
  virtual void PostPlacement(int pos, int card, int suit) = 0;
  // Asks the canvas to repaint itself, erasing its background. Any thread; never waits.
  virtual void RequestRepaint() = 0;
};

}  // namespace common
