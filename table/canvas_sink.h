// The chat parser's way to the table canvas: placements through the canvas's pending-event
// queue, repaints posted to the GUI thread.
#pragma once

#include "common/table_sink.h"

namespace table {

class MyCanvas;

class CanvasTableSink : public common::TableSink {
 public:
  // `canvas` must outlive the sink (the canvas lives until the process ends).
  explicit CanvasTableSink(MyCanvas& canvas) : m_canvas(canvas) {}

  // Queues a wxSetCardEvent on the canvas. Any thread.
  void PostPlacement(common::CanvasCard card, int slot) override;
  // Posts a full repaint (background erased) to the GUI thread. Any thread.
  void RequestRepaint() override;

 private:
  MyCanvas& m_canvas;
};

}  // namespace table
