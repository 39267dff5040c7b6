// Linux: the millisecond clock from CLOCK_MONOTONIC, which no change of the wall clock moves.
#include "platform/clock.h"

#include <time.h>

namespace platform {

std::uint32_t millisecondClock() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Computed in 64 bits, then truncated: the count wraps as the Windows clock does.
  const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(milliseconds);
}

}  // namespace platform
