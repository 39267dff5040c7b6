#include "table/canvas_sink.h"

#include "table/canvas.h"
#include "table/set_card_event.h"

namespace table {

void CanvasTableSink::PostPlacement(common::CanvasCard card, int slot) {
  wxSetCardEvent placement(card, slot, m_canvas.GetId());
  m_canvas.GetEventHandler()->AddPendingEvent(placement);
}

void CanvasTableSink::RequestRepaint() {
  // A worker must not touch the window itself, not even to invalidate it.
  MyCanvas* canvas = &m_canvas;
  canvas->CallAfter([canvas] { canvas->Refresh(true); });
}

}  // namespace table
