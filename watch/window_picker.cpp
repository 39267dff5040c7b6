/*
 * Keeps a title-to-handle map of windows whose titles pass IsTableTitle, mirrored in a one-column
 * grid while choosing. A click or AutoPick stores a handle in watchedWindow and retitles the main
 * frame. Each change of the picker's shown state refills the map and grid through Refill. Closing
 * the picker ends choosing and lets AutoPick run again.
 */
#include "watch/window_picker.h"

#include <wx/app.h>
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/thread.h>
#include <wx/toplevel.h>

#include "common/gui_handoff.h"
#include "watch/watched_window.h"

namespace watch {
namespace {

// Null until GetWindowPicker's first call; nothing in this file resets it.
std::atomic<WindowPicker*> thePicker{nullptr};

// Window titles are UTF-8 here; a title that is not is shown byte for byte as Latin-1.
wxString TitleText(const std::string& title) {
  wxString text = wxString::FromUTF8(title);
  // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so a non-empty title with
  // an empty result falls back.
  if (text.empty() && !title.empty()) text = wxString(title.c_str(), wxConvISO8859_1);
  return text;
}

// The main frame is the application's top window. A worker posts the change without waiting.
void SetMainFrameTitle(const wxString& title) {
  if (wxTheApp == nullptr) return;
  const auto retitle = [title] {
    if (auto* frame = wxDynamicCast(wxTheApp->GetTopWindow(), wxTopLevelWindow)) {
      frame->SetTitle(title);
    }
  };
  if (wxThread::IsMain()) {
    retitle();
  } else {
    wxTheApp->CallAfter(retitle);
  }
}

}  // namespace

bool IsTableTitle(const std::string& title) {
  // For example "Texas Hold'em" passes, while "Foldwatch -- Texas Hold'em" and "hold" fail.
  return title.find("Hold") != std::string::npos && title.find("Foldwatch") == std::string::npos;
}

WindowPicker::WindowPicker()
    : wxFrame(nullptr, wxID_ANY, "Choose window", wxDefaultPosition, wxSize(300, 250),
              wxDEFAULT_FRAME_STYLE | wxSIMPLE_BORDER, "pickwindow") {
  m_panel = new wxPanel(this, wxID_ANY, GetPosition(), GetSize(), GetWindowStyle(), "pick panel");
  m_grid = new wxGrid(m_panel, wxID_ANY, wxPoint(0, 0), wxSize(300, 250), wxWANTS_CHARS);
  m_grid->CreateGrid(0, 2, wxGrid::wxGridSelectCells);
  m_grid->SetRowLabelSize(0);
  m_grid->SetColLabelValue(0, "Window to watch");
  m_grid->SetColSize(0, 299);
  m_grid->SetColSize(1, 0);
  Bind(wxEVT_CLOSE_WINDOW, &WindowPicker::OnPickerClose, this, GetId());
  Bind(wxEVT_SHOW, &WindowPicker::OnPickerShow, this, GetId());
  m_grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, &WindowPicker::OnCellClick, this, m_grid->GetId());
}

void WindowPicker::Enumerate() {
  for (const platform::TopLevelWindow& window : platform::enumerateTopLevelWindows(1024)) {
    if (IsTableTitle(window.title)) AddCandidate(window.title, window.handle);
  }
}

void WindowPicker::AddCandidate(const std::string& title, platform::WindowHandle handle) {
  if (m_choosing.load()) {
    // Only the GUI thread enumerates while choosing (OnPickerShow).
    m_grid->InsertRows(0, 1);
    m_grid->SetCellValue(0, 0, TitleText(title));
    auto* readOnly = new wxGridCellAttr;
    readOnly->SetReadOnly(true);
    m_grid->SetRowAttr(0, readOnly);
  }
  m_titles[title] = handle;
}

void WindowPicker::Refill() {
  std::lock_guard lock(m_mutex);
  // Set on hide as well as show, so after a click AutoPick stays off and the hidden list keeps
  // being filled until OnPickerClose clears it.
  m_choosing = true;
  m_titles.clear();
  if (m_grid->GetNumberRows() > 0) m_grid->DeleteRows(0, m_grid->GetNumberRows());
  Enumerate();
}

void WindowPicker::HideAndRefill() {
  Hide();
  // Whichever of this and OnPickerShow (possibly raised inside Hide) sees the change first
  // refills; the other finds m_open already false.
  if (m_open) {
    m_open = false;
    Refill();
  }
}

void WindowPicker::OnPickerShow(wxShowEvent& event) {
  // A notification that brings no change of the actual state (a late one) does nothing.
  if (IsShown() != m_open) {
    m_open = IsShown();
    Refill();
  }
  event.Skip();
}

void WindowPicker::OnPickerClose(wxCloseEvent&) {
  HideAndRefill();
  // Cleared after the refill, so AutoPick may run again and later enumerations leave the grid
  // alone.
  m_choosing = false;
}

void WindowPicker::OnCellClick(wxGridEvent& event) {
  const std::string title = m_grid->GetCellValue(event.GetRow(), 0).utf8_string();
  {
    std::lock_guard lock(m_mutex);
    // A title no longer in the map is entered with no window.
    watchedWindow = m_titles[title];
  }
  HideAndRefill();
  const std::string current = platform::windowTitle(watchedWindow.load(), 2048);
  SetMainFrameTitle("Foldwatch -- " + TitleText(current));
  event.Skip();
}

void WindowPicker::AutoPick() {
  std::string chosenTitle;
  {
    std::lock_guard lock(m_mutex);
    // Returning here leaves watchedWindow and the frame title as they were.
    if (m_choosing.load()) return;
    m_titles.clear();
    Enumerate();
    // Each entry overwrites the last, so the unordered map's iteration order picks the winner.
    // With no table window, watchedWindow is kept and the title ends at "Foldwatch - ".
    for (const auto& [title, handle] : m_titles) {
      watchedWindow = handle;
      chosenTitle = title;
    }
  }
  SetMainFrameTitle("Foldwatch - " + TitleText(chosenTitle));
}

WindowPicker* GetWindowPicker() {
  if (WindowPicker* picker = thePicker.load()) return picker;
  common::runOnGuiThread([] {
    // Checking again here stops two early callers from each creating a picker.
    if (thePicker.load() == nullptr) thePicker = new WindowPicker;
  });
  return thePicker.load();
}

}  // namespace watch
