// The card chooser: a small top-level window showing the whole card sheet; a click on a card
// places it into the slot the chooser was opened for.
#pragma once

#include <wx/frame.h>

class wxGenericStaticBitmap;

namespace table {

class CardChooser : public wxFrame {
 public:
  // Shows the chooser for `slot` (0..6) and brings it to the foreground; returns at once. The
  // pick arrives at the canvas later as a wxSetCardEvent. GUI thread.
  void ShowForSlot(int slot);
  ~CardChooser() override;

  // The slot the next pick is for; kept between openings.
  int Slot() const { return m_pos; }
  // The control that shows the sheet at 1:1 at the client origin.
  wxWindow* Sheet() const;

 private:
  friend CardChooser* GetCardChooser();
  CardChooser();

  // Maps the press to a card and posts it to the canvas for m_pos, then hides the chooser.
  // A press outside the sheet (the window may be made larger) picks nothing.
  void OnSheetClick(wxMouseEvent& event);
  // Closing only hides the window.
  void OnChooserClose(wxCloseEvent& event);

  int m_pos = 0;
  wxGenericStaticBitmap* m_sheet = nullptr;
};

// The one chooser of the run, created (and shown) on the first call. GUI thread.
CardChooser* GetCardChooser();

// The chooser if it has been created, else nullptr. GUI thread.
CardChooser* ExistingCardChooser();

}  // namespace table
