#include "table/canvas_sink.h"

#include "table/canvas.h"
#include "table/set_card_event.h"

namespace table {

void CanvasTableSink::PostPlacement(int pos, int card, int suit) {
  wxSetCardEvent placement(wxEVT_SET_CARD, m_canvas.GetId());
  placement.m_pos = pos;
  placement.m_card = card;
  placement.m_suit = suit;
  m_canvas.GetEventHandler()->AddPendingEvent(placement);
}

void CanvasTableSink::RequestRepaint() {
  // A worker must not touch the window itself, not even to invalidate it.
  MyCanvas* canvas = &m_canvas;
  canvas->CallAfter([canvas] { canvas->Refresh(true); });
}

}  // namespace table
