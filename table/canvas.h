// MyCanvas: the poker table in the main frame, a green panel with the seven card slots of the
// current hand. Every card change ends in its SetCard.
#pragma once

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/pot_figures.h"
#include "table/set_card_event.h"
#include "table/table_state.h"

class wxGenericStaticBitmap;

namespace table {

class MyCanvas : public wxPanel {
 public:
  // What the canvas hands the hole-card line to (the stats server link's Send, once it exists).
  using SendHook = std::function<void(const std::string&)>;
  // What starts a calculation run of the arguments of TableState::CalculateHandsArgs (the
  // app's calculation thread); no run starts while none is set.
  using CalculationHook = std::function<void(std::vector<std::string>)>;

  MyCanvas();  // for the run-time class information only; creates no window
  MyCanvas(wxWindow* parent, const wxPoint& pos, const wxSize& size);
  ~MyCanvas() override;

  // Places rank (0 = empty, 2..14) of suit (0..3) into slot 0..6 and carries out what the
  // table's rules say: the debug line, the slot's image, the hole-card line, a calculation run.
  void SetCard(int slot, int rank, int suit);
  void ClearCards();  // SetCard(i, 0, 0) for slots 0..6
  void ClearBoard();  // SetCard(i, 0, 0) for slots 2..6
  // Deals the next street at random (see TableState::DealRandomCards).
  void DealRandomCards();
  // One random card into `slot`, distinct from the cards of the lower slots.
  void DealRandomCard(int slot);
  // Starts one calculation run of the current cards.
  void CalculateHands();

  void SetSendHook(SendHook hook) { m_send = std::move(hook); }
  void SetCalculationHook(CalculationHook hook) { m_calculate = std::move(hook); }
  // Where the pot figures come from (the chat watcher); none drawn while it is nullptr. The
  // source must outlive the canvas or be unset first.
  void SetPotFigures(const common::PotFigures* figures) { m_potFigures = figures; }

  const TableState& State() const { return m_state; }
  // The slot's button: nullptr until the slot's first placement.
  wxWindow* SlotButton(int slot) const;

 private:
  void Carry(const Placement& placement);
  void Carry(const std::vector<Placement>& placements);
  wxBitmap ImageOf(const CardImage& image) const;

  void OnPaint(wxPaintEvent& event);
  void OnSetCardEvent(wxSetCardEvent& event);
  void OnSlotButton(wxCommandEvent& event);

  wxBitmap m_cardSheet;
  wxBitmap m_blankCard;
  std::array<wxGenericStaticBitmap*, kSlotCount> m_buttons{};
  TableState m_state;
  SendHook m_send;
  CalculationHook m_calculate;
  const common::PotFigures* m_potFigures = nullptr;

  wxDECLARE_DYNAMIC_CLASS(MyCanvas);
  wxDECLARE_EVENT_TABLE();
};

// The program's one canvas (the chooser's placements go there); nullptr when none exists.
// GUI thread.
MyCanvas* TheCanvas();

}  // namespace table
