// Linux: debug lines go to the system log.
#include "platform/system_debug_output.h"

#include <syslog.h>

#include <climits>
#include <cstddef>
#include <mutex>

namespace platform {

void writeSystemDebugOutput(std::string_view line) {
  // Opened once per process; the ident must outlive every later syslog call (a literal does).
  static std::once_flag opened;
  std::call_once(opened, [] { openlog("foldwatch", LOG_PID, LOG_USER); });
  // "%.*s": the line is data, never a format, and need not be NUL-terminated.
  const int length =
      line.size() > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(line.size());
  syslog(LOG_DEBUG, "%.*s", length, line.data());
}

}  // namespace platform
