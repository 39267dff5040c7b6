// The table canvas as the chat parser sees it: card placements and repaint requests, both
// posted so that no worker ever touches a window.
#pragma once

#include "common/canvas_card.h"

namespace common {

// The program implements it with posted wxSetCardEvents and a repaint posted to the GUI
// thread; chat-replay and the tests record the calls.
class TableSink {
 public:
  virtual ~TableSink() = default;
  // Queues the placement of `card` into slot 0..6 of the table canvas. Any thread; never waits.
  virtual void PostPlacement(CanvasCard card, int slot) = 0;
  // Asks the canvas to repaint itself, erasing its background. Any thread; never waits.
  virtual void RequestRepaint() = 0;
};

}  // namespace common
