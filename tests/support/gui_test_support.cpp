/*
 * Pumps toolkit events until a condition holds or a deadline passes. It also installs a log target
 * that keeps errors and warnings in a mutex-guarded list, which TakeLoggedProblems hands over and
 * empties.
 */
#include "tests/support/gui_test_support.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/log.h>

#include <mutex>
#include <utility>

namespace guitest {
namespace {

std::mutex logMutex;
std::vector<std::string> loggedProblems;

class CollectingLog : public wxLog {
 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
    // Lower wxLogLevel values are more severe, so only errors, warnings and worse are kept.
    if (level > wxLOG_Warning) return;
    std::lock_guard lock(logMutex);
    loggedProblems.push_back(text.utf8_string());
  }
};

}  // namespace

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  while (true) {
    // Events already queued are handled before each check, so a condition they satisfy is seen at
    // once.
    wxTheApp->ProcessPendingEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Returns as soon as an event arrives (a worker's hand-off wakes the loop), or after 10 ms.
    loop->DispatchTimeout(10);
  }
}

// SetActiveTarget returns the target it replaces, which is deleted here.
void CollectLoggedProblems() { delete wxLog::SetActiveTarget(new CollectingLog); }

std::vector<std::string> TakeLoggedProblems() {
  std::lock_guard lock(logMutex);
  // The exchange returns the collected messages and leaves an empty list in one step under the
  // lock.
  return std::exchange(loggedProblems, {});
}

}  // namespace guitest
