#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace platform {
namespace {

TEST(ClockTest, NeverGoesBackAndAdvancesWithTime) {
  using std::chrono::steady_clock;
  constexpr auto kWait = std::chrono::milliseconds(50);

  const std::uint32_t first = millisecondClock();
  const auto waitStart = steady_clock::now();
  std::uint32_t previous = first;
  // A busy wait: every reading on the way is checked, not just the two ends.
  while (steady_clock::now() - waitStart < kWait) {
    const std::uint32_t now = millisecondClock();
    // Unsigned difference, as callers compare: a reading before the previous one would show
    // as a difference near 2^32.
    ASSERT_LT(static_cast<std::uint32_t>(now - previous), 0x80000000u)
        << "went back from " << previous << " to " << now;
    previous = now;
  }
  const std::uint32_t last = millisecondClock();
  ASSERT_LT(static_cast<std::uint32_t>(last - previous), 0x80000000u);
  const auto waitedMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - waitStart)
          .count();

  const std::uint32_t advancedMs = last - first;
  // Windows' clock ticks in steps of up to about 16 ms; a loaded machine may stretch the wait.
  EXPECT_GE(advancedMs, 50u - 16u);
  EXPECT_LE(advancedMs, static_cast<std::uint32_t>(waitedMs) + 16u);
}

}  // namespace
}  // namespace platform
