// The poker table window that the program watches: the window picker's choice.
#pragma once

#include <atomic>

#include "platform/windows.h"

namespace watch {

// kNoWindow until a choice is made. Written by the window picker (GUI thread or the link's
// worker), read by the chat reader, the scanner and the link's worker; always whole.
extern std::atomic<platform::WindowHandle> watchedWindow;

}  // namespace watch
