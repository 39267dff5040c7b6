// A timing probe for one scope.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"

namespace common {

// Reads the millisecond clock when built; when destroyed, if more than `thresholdMs`
// milliseconds have passed (unsigned difference, so a clock wrap is harmless), writes
// "<label> : took <elapsed>ms!\n" to the debug output, the elapsed count printed as a signed
// int. Any thread.
class ScopedTimer {
 public:
  // The source of millisecond readings; tests pass a clock they control.
  using Clock = std::uint32_t (*)();

  ScopedTimer(std::string label, std::uint32_t thresholdMs,
              Clock clock = platform::millisecondClock);
  ~ScopedTimer();
  ScopedTimer(const ScopedTimer&) = delete;
  ScopedTimer& operator=(const ScopedTimer&) = delete;

 private:
  std::string m_label;
  std::uint32_t m_thresholdMs;
  Clock m_clock;
  std::uint32_t m_startMs;
};

}  // namespace common
