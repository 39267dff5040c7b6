// The About box: the program's name, its maker, its version, a thanks text and "OK".
#pragma once

#include <wx/dialog.h>

namespace app {

// A new one for every use of the About command, shown modally and then destroyed. GUI thread.
class AboutDialog : public wxDialog {
 public:
  AboutDialog();

 private:
  // Ends the modal loop with wxID_OK; a dialog shown without one is hidden with that result.
  void OnOk(wxCommandEvent& event);
};

}  // namespace app
