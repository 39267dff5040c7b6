// The card placement event: carries one card to the table canvas from any thread.
#pragma once

#include <wx/event.h>

#include "common/canvas_card.h"

// One placement: rank m_card (0 = empty, 2..14) of suit m_suit (0..3) into slot m_pos (0..6).
// Any thread makes one and hands it to the canvas's AddPendingEvent; the queued copy carries
// the canvas's window id, so the canvas's handler receives every one.
class wxSetCardEvent : public wxEvent {
 public:
  explicit wxSetCardEvent(wxEventType type = wxEVT_NULL, int id = 0);
  // The placement of `card` into `slot`, of type wxEVT_SET_CARD.
  wxSetCardEvent(common::CanvasCard card, int slot, int id = 0);

  // A new event of the same type and time stamp with the same three fields, no event object,
  // and the id of the table canvas (the posted event's own id when no canvas exists).
  wxEvent* Clone() const override;

  int m_card = 0;
  int m_suit = 0;
  int m_pos = 0;

 private:
  wxDECLARE_DYNAMIC_CLASS(wxSetCardEvent);
};

// Allocated from the toolkit during static initialisation.
wxDECLARE_EVENT(wxEVT_SET_CARD, wxSetCardEvent);

namespace table {

// The window id that every queued copy of a placement carries: the canvas's, set when it is
// created and reset (wxID_NONE) when it goes. Any thread.
void SetCardEventTargetId(int id);
int CardEventTargetId();

}  // namespace table
