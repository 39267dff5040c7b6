// Windows: debug lines go to the debugger output.
#include "platform/system_debug_output.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

namespace platform {

void writeSystemDebugOutput(std::string_view line) {
  // OutputDebugStringA wants a NUL-terminated string; a NUL inside the line ends it there.
  const std::string text(line);
  OutputDebugStringA(text.c_str());
}

}  // namespace platform
