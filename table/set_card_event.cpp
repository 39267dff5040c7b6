#include "table/set_card_event.h"

#include <atomic>

wxDEFINE_EVENT(wxEVT_SET_CARD, wxSetCardEvent);

wxIMPLEMENT_DYNAMIC_CLASS(wxSetCardEvent, wxEvent);

namespace {

std::atomic<int> targetId{wxID_NONE};

}  // namespace

// A default-constructed event (the run-time class information creates them so) has the
// placement type too; wxEVT_NULL only stands in for "not given".
wxSetCardEvent::wxSetCardEvent(wxEventType type, int id)
    : wxEvent(id, type == wxEVT_NULL ? wxEventType(wxEVT_SET_CARD) : type) {}

wxSetCardEvent::wxSetCardEvent(common::CanvasCard card, int slot, int id)
    : wxEvent(id, wxEVT_SET_CARD), m_card(card.rank), m_suit(card.suit), m_pos(slot) {}

wxEvent* wxSetCardEvent::Clone() const {
  const int canvasId = targetId.load();
  auto* copy = new wxSetCardEvent(GetEventType(), canvasId != wxID_NONE ? canvasId : GetId());
  copy->SetTimestamp(GetTimestamp());
  copy->m_card = m_card;
  copy->m_suit = m_suit;
  copy->m_pos = m_pos;
  return copy;
}

namespace table {

void SetCardEventTargetId(int id) { targetId.store(id); }

int CardEventTargetId() { return targetId.load(); }

}  // namespace table
