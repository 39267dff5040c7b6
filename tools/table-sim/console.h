// What the program needs of its process besides the window, one file per system
// (console_posix.cpp, console_win32.cpp): standard output for the report lines, and the stop
// requests that come from outside.
#pragma once

#include <cstdint>

namespace tablesim {

// Sets standard output up for the report lines (written byte for byte: Windows' text mode
// would write "\r\n" for "\n") and starts watching for stop requests: SIGTERM and SIGINT on
// POSIX systems; Ctrl+C, Ctrl+Break and the console's closing on Windows. Once, before the
// window opens; false when it cannot.
bool setUpConsole();

// True once a stop has been requested. Any thread.
bool stopRequested();

// What a window's wait for events also waits on, so that a stop request ends the wait at once:
// the read end of a pipe that becomes readable (POSIX), an event HANDLE that is set (Windows).
// Valid after setUpConsole.
std::intptr_t stopWaitable();

}  // namespace tablesim
