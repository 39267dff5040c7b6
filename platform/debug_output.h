// The debug output: diagnostic lines for developers, never shown to the user.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

// Writes one diagnostic line (its text as given, usually ending in "\n") to the system's
// debug output: the system log on Linux (LOG_DEBUG, ident "foldwatch"), the debugger output
// on Windows. While a DebugCapture exists, lines go to its sink instead. Any thread.
void debugOutput(std::string_view line);

// Diverts debugOutput to `sink` for the capture's lifetime (tests read the lines this
// way). The sink is called under a lock, one line at a time, from the writer's thread; it
// must not call debugOutput itself. Captures nest: the newest one receives the lines, and
// ending it restores the one before (end them in reverse order of creation).
class DebugCapture {
 public:
  explicit DebugCapture(std::function<void(std::string_view)> sink);
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

 private:
  std::function<void(std::string_view)> m_previousSink;
};

}  // namespace platform
