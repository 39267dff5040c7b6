// The GUI tests' event pump, shared by the test programs that drive real windows.
#include <wx/app.h>
#include <wx/evtloop.h>

#include "tests/gui/gui_test_support.h"

namespace guitest {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  while (true) {
    wxTheApp->ProcessPendingEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Returns as soon as an event arrives (a worker's hand-off wakes the loop), or after 10 ms.
    loop->DispatchTimeout(10);
  }
}

}  // namespace guitest
