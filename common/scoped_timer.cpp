#include "common/scoped_timer.h"

#include <cstdio>
#include <utility>

#include "platform/debug_output.h"

namespace common {

ScopedTimer::ScopedTimer(std::string label, std::uint32_t thresholdMs, Clock clock)
    : m_label(std::move(label)), m_thresholdMs(thresholdMs), m_clock(clock), m_startMs(clock()) {}

ScopedTimer::~ScopedTimer() {
  const std::uint32_t elapsedMs = m_clock() - m_startMs;
  if (elapsedMs <= m_thresholdMs) return;
  // The line's "%d" takes the count as a signed int, so past 2^31 ms it prints negative.
  const int printedMs = static_cast<int>(elapsedMs);
  const int length = std::snprintf(nullptr, 0, "%s : took %dms!\n", m_label.c_str(), printedMs);
  if (length < 0) return;
  std::string line(static_cast<std::size_t>(length), '\0');
  std::snprintf(line.data(), line.size() + 1, "%s : took %dms!\n", m_label.c_str(), printedMs);
  platform::debugOutput(line);
}

}  // namespace common
