/*
 * The table panel keeps the hand in a TableState and turns each result into screen work. Every
 * public action asks TableState for Placements, and Carry applies each one: it writes the debug
 * line, sets the slot button's image, and sends hole-card lines and calculation arguments to the
 * optional hooks. The constructor records itself as the program's canvas and as the target id for
 * queued placement events; the destructor undoes both. Pressing a slot button opens the card
 * chooser for that slot.
 */
#include "table/canvas.h"

#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/generic/statbmpg.h>
#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>

#include "common/decimal_text.h"
#include "platform/debug_output.h"
#include "table/card_bitmaps.h"
#include "table/card_chooser.h"

namespace table {

namespace {

// Set by the constructor and cleared only by the destructor of the canvas it points to.
MyCanvas* theCanvas = nullptr;

// Registers a handler unless one for its type is already there (another canvas, or the
// toolkit's own BMP handler); takes ownership either way.
void addImageHandler(wxImageHandler* handler) {
  if (wxImage::FindHandler(handler->GetType()) != nullptr) {
    delete handler;
    return;
  }
  wxImage::AddHandler(handler);
}

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MyCanvas, wxPanel);

wxBEGIN_EVENT_TABLE(MyCanvas, wxPanel) EVT_PAINT(MyCanvas::OnPaint) wxEND_EVENT_TABLE()

    MyCanvas::MyCanvas()
    : m_state(CalendarTimeSeed()) {}

MyCanvas::MyCanvas(wxWindow* parent, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      m_state(CalendarTimeSeed()) {
  addImageHandler(new wxGIFHandler);
  // The toolkit for Windows is built without the JPEG and PNG libraries (Debian's source
  // leaves them out); the program's own pictures are BMPs.
#if wxUSE_LIBJPEG
  addImageHandler(new wxJPEGHandler);
#endif
#if wxUSE_LIBPNG
  addImageHandler(new wxPNGHandler);
#endif
  // This must come before the two loads below, because LoadResourceBitmap decodes BMP bytes
  // through wxImage.
  addImageHandler(new wxBMPHandler);
  m_cardSheet = LoadResourceBitmap("IDB_CARDS");
  m_blankCard = LoadResourceBitmap("IDB_BLANK");
  // The handler only takes events carrying the canvas id; wxSetCardEvent::Clone rewrites queued
  // copies to the id registered on the next line.
  Bind(wxEVT_SET_CARD, &MyCanvas::OnSetCardEvent, this, GetId());
  theCanvas = this;
  SetCardEventTargetId(GetId());
}

MyCanvas::~MyCanvas() {
  // Destroying a canvas that is not the registered one leaves the globals of the registered canvas
  // alone.
  if (theCanvas == this) {
    theCanvas = nullptr;
    SetCardEventTargetId(wxID_NONE);
  }
}

MyCanvas* TheCanvas() { return theCanvas; }

// at() throws std::out_of_range for a slot outside 0..6.
wxWindow* MyCanvas::SlotButton(int slot) const { return m_buttons.at(slot); }

void MyCanvas::SetCard(int slot, int rank, int suit) { Carry(m_state.SetCard(slot, rank, suit)); }

void MyCanvas::ClearCards() { Carry(m_state.ClearCards()); }

void MyCanvas::ClearBoard() { Carry(m_state.ClearBoard()); }

void MyCanvas::DealRandomCards() { Carry(m_state.DealRandomCards()); }

void MyCanvas::DealRandomCard(int slot) { Carry(m_state.DealRandomCard(slot)); }

void MyCanvas::CalculateHands() {
  // Without a hook, nothing runs.
  if (m_calculate) m_calculate(m_state.CalculateHandsArgs());
}

void MyCanvas::Carry(const std::vector<Placement>& placements) {
  for (const Placement& placement : placements) Carry(placement);
}

void MyCanvas::Carry(const Placement& placement) {
  if (!placement.debugLine.empty()) platform::debugOutput(placement.debugLine);
  // A placement that Effective() rejects produces at most its debug line.
  if (!placement.Effective()) return;

  // The slot keeps its button and is given the new image: same place, same size, same id.
  const int slot = placement.slot;
  const wxBitmap image = ImageOf(placement.image);
  // A slot's first effective placement creates its button at SlotOrigin; later placements only
  // swap the bitmap.
  if (wxGenericStaticBitmap* button = m_buttons[slot]) {
    button->SetBitmap(image);
  } else {
    const Point origin = SlotOrigin(slot);
    button = new wxGenericStaticBitmap(this, wxID_ANY, image, wxPoint(origin.x, origin.y),
                                       wxSize(kCardWidth, kCardHeight), wxBORDER_NONE, "button");
    // A press acts as the button's click: a command event that rises to the canvas.
    button->Bind(wxEVT_LEFT_DOWN, [button](wxMouseEvent&) {
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(click);
    });
    // OnSlotButton finds the slot by matching this button id.
    Bind(wxEVT_BUTTON, &MyCanvas::OnSlotButton, this, button->GetId());
    m_buttons[slot] = button;
  }

  // The hole-card line goes out before the calculation run starts.
  if (placement.holeCardLine && m_send) m_send(*placement.holeCardLine);
  if (placement.calculationArgs && m_calculate) m_calculate(*placement.calculationArgs);
}

wxBitmap MyCanvas::ImageOf(const CardImage& image) const {
  // For example, rank 14 with suit 3 gives sheetCell (520, 162), and the 40 x 54 sub-bitmap is cut
  // from there.
  if (image.blank) return m_blankCard;
  return m_cardSheet.GetSubBitmap(
      wxRect(image.sheetCell.x, image.sheetCell.y, kCardWidth, kCardHeight));
}

void MyCanvas::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  // The paint DC is created before the early return, so the paint event is still handled when
  // there is no pot to draw.
  if (m_potFigures == nullptr || m_potFigures->Pot() == 0) return;
  dc.SetTextForeground(wxColour("WHITE"));
  dc.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
  dc.DrawText(wxString::Format("Pot odds: %s", wxString::FromUTF8(m_potFigures->PotOddsText())),
              200, 85);
  dc.DrawText("Pot size: " + common::fixedDecimal(m_potFigures->PotAfterRake(), 2), 10, 85);
}

void MyCanvas::OnSetCardEvent(wxSetCardEvent& event) {
  // Out-of-range fields are refused by TableState::SetCard, which still emits its debug line.
  SetCard(event.m_pos, event.m_card, event.m_suit);
}

void MyCanvas::OnSlotButton(wxCommandEvent& event) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    // Buttons are still nullptr until their slot's first placement, so they are skipped.
    if (m_buttons[slot] != nullptr && m_buttons[slot]->GetId() == event.GetId()) {
      // The first call creates the chooser and shows it.
      GetCardChooser()->ShowForSlot(slot);
      return;
    }
  }
}

}  // namespace table
