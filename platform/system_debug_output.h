// The backends' half of the debug output (private to platform/).
#pragma once

#include <string_view>

namespace platform {

// Writes one line, unchanged, to the system's own debug output (syslog on Linux, the debugger
// output on Windows). Called by debugOutput under its lock when no capture is installed.
void writeSystemDebugOutput(std::string_view line);

}  // namespace platform
