/*
 * Builds the net pane's text control and appends to it with a bounded length: an append longer
 * than the cap replaces the pane with its last three quarters of the cap, otherwise old text is
 * cut from the front after appending.
 */
#include "net/net_pane.h"

#include <wx/textctrl.h>

#include <algorithm>

namespace net {

wxTextCtrl* MakeNetPane(wxWindow* parent) {
  return new wxTextCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                        wxTE_MULTILINE | wxTE_RICH2 | wxHSCROLL | wxSUNKEN_BORDER,
                        wxDefaultValidator, "text");
}

void AppendToNetPane(wxTextCtrl& pane, const wxString& text, long maxChars) {
  // With the default cap of 262144, keep is 262144 - 65536 = 196608; the floor of 1 covers caps of
  // 0 or 1.
  const long keep = std::max(maxChars - maxChars / 4, 1L);
  if (static_cast<long>(text.length()) > maxChars) {
    pane.Clear();
    pane.AppendText(text.Right(static_cast<size_t>(keep)));
    return;
  }
  pane.AppendText(text);
  const long last = pane.GetLastPosition();
  if (last <= maxChars) return;
  long cut = last - keep;
  // Prefer to start the kept text at a line: look a little further for the line's end.
  const wxString ahead = pane.GetRange(cut, std::min(last, cut + 1024));
  const int newline = ahead.Find('\n');
  // Moves the cut just past the newline; with none in the next 1024 characters the cut stays
  // mid-line.
  if (newline != wxNOT_FOUND) cut += newline + 1;
  pane.Remove(0, cut);
  pane.SetInsertionPointEnd();
}

}  // namespace net
