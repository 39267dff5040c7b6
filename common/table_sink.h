// The table canvas as the chat parser sees it: card placements and repaint requests, both
// posted so that no worker ever touches a window.
#pragma once

namespace common {

// The program implements it with posted wxSetCardEvents and a repaint posted to the GUI
// thread; chat-replay and the tests record the calls.
class TableSink {
 public:
  virtual ~TableSink() = default;
  // Queues one placement for the table canvas (slot pos, card rank, suit). Any thread; never waits.
  virtual void PostPlacement(int pos, int card, int suit) = 0;
  // Asks the canvas to repaint itself, erasing its background. Any thread; never waits.
  virtual void RequestRepaint() = 0;
};

}  // namespace common
