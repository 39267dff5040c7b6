#include "table/card_chooser.h"

#include <wx/generic/statbmpg.h>

#include "table/canvas.h"
#include "table/card_bitmaps.h"
#include "table/chooser_grid.h"
#include "table/set_card_event.h"

namespace table {

namespace {

CardChooser* theChooser = nullptr;

}  // namespace

CardChooser::CardChooser()
    : wxFrame(nullptr, wxID_ANY, "Choose a card, any card", wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | wxBORDER_SIMPLE | wxFRAME_NO_TASKBAR, "ChooseCard") {
  // A generic (self-drawn) static bitmap: it has a window of its own on every platform, so
  // it receives the presses, measured from the sheet's top-left pixel.
  m_sheet = new wxGenericStaticBitmap(this, wxID_ANY, LoadResourceBitmap("IDB_CARDS"),
                                      wxDefaultPosition, wxDefaultSize, 0);
  Bind(wxEVT_CLOSE_WINDOW, &CardChooser::OnChooserClose, this, GetId());
  m_sheet->Bind(wxEVT_LEFT_DOWN, &CardChooser::OnSheetClick, this, m_sheet->GetId());
  SetClientSize(m_sheet->GetSize());
  // The frame would otherwise stretch its only child over the whole client area.
  m_sheet->SetPosition(wxPoint(0, 0));
}

CardChooser::~CardChooser() {
  if (theChooser == this) theChooser = nullptr;
}

wxWindow* CardChooser::Sheet() const { return m_sheet; }

void CardChooser::ShowForSlot(int slot) {
  m_pos = slot;
  Show();
  Raise();
}

void CardChooser::OnSheetClick(wxMouseEvent& event) {
  const auto card = CardAtSheetPosition(event.GetX(), event.GetY());
  if (!card) return;
  if (MyCanvas* canvas = TheCanvas()) {
    wxSetCardEvent placement(*card, m_pos);
    canvas->GetEventHandler()->AddPendingEvent(placement);
  }
  Hide();
}

void CardChooser::OnChooserClose(wxCloseEvent& event) {
  // Vetoable or not, the window stays: it lives until the program exits.
  if (event.CanVeto()) event.Veto();
  Hide();
}

CardChooser* GetCardChooser() {
  if (theChooser == nullptr) {
    theChooser = new CardChooser;
    theChooser->Show();
    theChooser->Raise();
  }
  return theChooser;
}

CardChooser* ExistingCardChooser() { return theChooser; }

}  // namespace table
