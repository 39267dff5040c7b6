#include "tools/table-sim/console.h"

#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace tablesim {

namespace {

std::atomic<bool> stopped{false};
HANDLE stopEvent = nullptr;

// How long the handler of a console that closes holds the process: Windows ends the process
// once the handler returns (and after 5 s in any case), so the main loop gets the time to see
// the request, write its last report line and return, which ends the process first.
constexpr DWORD kCloseGraceMs = 4000;

// Runs on a thread that the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      stopped = true;
      SetEvent(stopEvent);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      stopped = true;
      SetEvent(stopEvent);
      Sleep(kCloseGraceMs);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

bool setUpConsole() {
  // Fails only without a standard output, where nothing is written anyway.
  _setmode(_fileno(stdout), _O_BINARY);
  stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (stopEvent == nullptr) return false;
  return SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;
}

bool stopRequested() { return stopped; }

std::intptr_t stopWaitable() { return reinterpret_cast<std::intptr_t>(stopEvent); }

}  // namespace tablesim
