// The window picker: which poker table window the program watches. AutoPick chooses one by
// itself; the "Choose window" list lets the user choose by hand.
#pragma once

#include <wx/frame.h>

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/windows.h"

class wxGrid;
class wxGridEvent;
class wxPanel;

namespace watch {

// True for a title that names a poker table: it contains "Hold" (case-sensitive) and not
// "Foldwatch" (the program's own frame).
bool IsTableTitle(const std::string& title);

class WindowPicker : public wxFrame {
 public:
  WindowPicker();

  // Chooses a table window without the user: the last entry of the title map after a fresh
  // enumeration, and retitles the main frame "Foldwatch - " + its title. Does nothing while
  // the picker is in use (shown, or hidden after a choice by click, until it is closed). GUI
  // thread or the link's worker.
  void AutoPick();

  // Records one qualifying window: in the list too while choosing. Called by the enumeration.
  void AddCandidate(const std::string& title, platform::WindowHandle handle);

  bool IsChoosing() const { return m_choosing.load(); }
  // True from the picker's showing (its list filled) until it is hidden. GUI thread.
  bool IsOpen() const { return m_open; }
  wxGrid* Grid() const { return m_grid; }

 private:
  void Enumerate();
  // What every show or hide of the picker does: choosing from now on, the map and the list
  // filled afresh.
  void Refill();
  // Hides the picker and refills as its hiding does.
  void HideAndRefill();
  void OnPickerShow(wxShowEvent& event);
  void OnPickerClose(wxCloseEvent& event);
  void OnCellClick(wxGridEvent& event);

  // Guards m_titles, and keeps AutoPick's run and a show of the picker apart (m_choosing is
  // set under it), so the list is filled only on the GUI thread.
  std::mutex m_mutex;
  std::unordered_map<std::string, platform::WindowHandle> m_titles;
  std::atomic<bool> m_choosing{false};
  // Whether the picker was last seen shown. GTK delivers show notifications late (even after
  // a later close) or not at all, so the picker acts on changes of its actual state.
  bool m_open = false;
  wxPanel* m_panel = nullptr;
  wxGrid* m_grid = nullptr;
};

// The one picker, created hidden on the first call (on the GUI thread, whichever thread
// asks). Any thread.
WindowPicker* GetWindowPicker();

}  // namespace watch
