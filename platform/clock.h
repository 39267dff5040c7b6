// The system millisecond clock.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds from a monotonic clock, as an unsigned 32-bit count that wraps after about
// 49.7 days; compare two readings by their unsigned difference. Any thread.
std::uint32_t millisecondClock();

}  // namespace platform
