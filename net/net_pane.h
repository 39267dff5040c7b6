// The net text pane at the bottom of the main frame, as the stats link sees it: the window
// that holds it (NetPaneHost), how it is made, and how text is added without it growing for
// ever.
#pragma once

#include <wx/string.h>

class wxTextCtrl;
class wxWindow;

namespace net {

// What the link needs from the window that shows the pane (the main frame implements it; the
// link never includes app/). GUI thread only.
class NetPaneHost {
 public:
  virtual ~NetPaneHost() = default;
  // Appends `text` to the pane when the pane exists; does nothing otherwise.
  virtual void AppendNetText(const wxString& text) = 0;
  // Whether the pane exists now.
  virtual bool HasNetPane() const = 0;
  // Creates the pane (MakeNetPane on the table view); called only while there is none.
  virtual void CreateNetPane() = 0;
  // Destroys the pane; called only while it exists.
  virtual void DestroyNetPane() = 0;
  // Lays the window out again after the pane came or went (the frame's OnSize).
  virtual void Relayout() = 0;
};

// The most characters the pane keeps. A server that floods the link would otherwise grow the
// pane until every append costs more than the event loop can afford; 256 Ki characters is
// several thousand lines of advice, far more than anyone scrolls back through.
inline constexpr long kNetPaneMaxChars = 256 * 1024;

// Creates the pane on `parent` (the table view): a multi-line rich text control with a
// horizontal scroll bar instead of wrapping and a sunken border, empty, window name "text".
wxTextCtrl* MakeNetPane(wxWindow* parent);

// Appends `text` at the end of `pane` (which scrolls there). When the pane then holds more
// than `maxChars` characters, the oldest text is removed down to three quarters of that, up
// to the end of a line where one is near, so the cost of removing is paid once per quarter
// of the pane rather than on every append.
void AppendToNetPane(wxTextCtrl& pane, const wxString& text, long maxChars = kNetPaneMaxChars);

}  // namespace net
