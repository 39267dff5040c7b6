/*
 * Builds the About dialog: a vertical sizer with three centred labels, a read-only multiline
 * thanks text and a row holding an OK button. The button's click goes to OnOk, which ends a modal
 * loop or else hides the dialog, in both cases with wxID_OK.
 */
#include "app/about_dialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace app {
namespace {

constexpr const char* kAboutMaker = "Made by the Foldwatch developers";
constexpr const char* kAboutThanks =
    "Thank you for using Foldwatch.\n\n"
    "Foldwatch deals, watches and weighs the cards of a hold'em table and lists the best "
    "hands that can still be made. Our thanks go to everyone who tried the early versions "
    "and told us what to mend, and to the authors of the free toolkits it is built on.";

}  // namespace

AboutDialog::AboutDialog()
    : wxDialog(nullptr, wxID_ANY, "About", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_FRAME_STYLE | wxSIMPLE_BORDER) {
  // The controls are created with the dialog as parent, and SetSizer below hands this sizer to the
  // dialog.
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(new wxStaticText(this, wxID_ANY, "\nFoldwatch"), 0, wxALIGN_CENTER | wxALL, 5);
  column->Add(new wxStaticText(this, wxID_ANY, kAboutMaker), 0, wxALIGN_CENTER | wxALL, 5);
  column->Add(new wxStaticText(this, wxID_ANY, "VERSION 0.2"), 0, wxALIGN_CENTER | wxALL, 5);
  // The text is fixed at 450 by 200, and the sizer below does not stretch it.
  auto* thanks = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(450, 200),
                                wxTE_MULTILINE | wxTE_READONLY | wxSUNKEN_BORDER);
  thanks->SetValue(kAboutThanks);
  column->Add(thanks, 0, wxALIGN_CENTER | wxALL, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(this, wxID_ANY, "OK");
  buttons->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
  // A 35 by 1 spacer with proportion 1 sits to the right of OK in the button row.
  buttons->Add(35, 1, 1, wxEXPAND, 0);
  column->Add(buttons, 0, wxALIGN_CENTER | wxALL, 5);
  // Bound only to the OK button's id, so clicks on other controls are not routed to OnOk.
  Bind(wxEVT_BUTTON, &AboutDialog::OnOk, this, ok->GetId());
  SetAutoLayout(true);
  SetSizer(column);
  // Fit sizes the dialog to its contents; SetSizeHints then keeps that as the minimum size.
  column->Fit(this);
  column->SetSizeHints(this);
  Layout();
}

void AboutDialog::OnOk(wxCommandEvent&) {
  // EndModal only applies inside ShowModal, so a dialog shown modelessly just records wxID_OK and
  // hides.
  if (IsModal()) {
    EndModal(wxID_OK);
  } else {
    SetReturnCode(wxID_OK);
    Hide();
  }
}

}  // namespace app
