#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/scoped_timer.h"
#include "platform/debug_output.h"

namespace common {
namespace {

// A clock the test sets by hand.
std::uint32_t fakeNowMs = 0;
std::uint32_t fakeClock() { return fakeNowMs; }

// Runs one timer from `startMs` to `endMs` on the fake clock; returns the debug lines written.
std::vector<std::string> linesOfTimer(const std::string& label, std::uint32_t thresholdMs,
                                      std::uint32_t startMs, std::uint32_t endMs) {
  std::vector<std::string> lines;
  platform::DebugCapture capture([&](std::string_view line) { lines.emplace_back(line); });
  fakeNowMs = startMs;
  {
    ScopedTimer timer(label, thresholdMs, fakeClock);
    fakeNowMs = endMs;
  }
  return lines;
}

TEST(ScopedTimerTest, WritesOnlyWhenTheElapsedTimeExceedsTheThreshold) {
  struct Case {
    const char* label;
    std::uint32_t thresholdMs;
    std::uint32_t startMs;
    std::uint32_t endMs;
    std::optional<std::string> line;  // nullopt: nothing is written
  };
  const Case cases[] = {
      {"getTopHands", 100, 5000, 5000, std::nullopt},
      {"getTopHands", 100, 5000, 5099, std::nullopt},
      {"getTopHands", 100, 5000, 5100, std::nullopt},  // equal to the threshold is not more
      {"getTopHands", 100, 5000, 5101, "getTopHands : took 101ms!\n"},
      {"partyScan()", 20, 0, 2345, "partyScan() : took 2345ms!\n"},
      {"zero", 0, 7, 7, std::nullopt},
      {"zero", 0, 7, 8, "zero : took 1ms!\n"},
      {"", 0, 0, 3, " : took 3ms!\n"},
      {"%d %s", 0, 0, 3, "%d %s : took 3ms!\n"},  // the label is text, not a format
      // The clock wraps after 2^32 ms; the unsigned difference still counts the time.
      {"wrap", 20, 0xFFFFFFF0u, 0x0000000Au, "wrap : took 26ms!\n"},
      {"wrap", 30, 0xFFFFFFF0u, 0x0000000Au, std::nullopt},
      // Past 2^31 ms the count is printed as a signed int.
      {"long", 100, 0, 0x80000001u, "long : took -2147483647ms!\n"},
      {"never", 0xFFFFFFFFu, 1, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.label << "\" threshold " << c.thresholdMs
                                    << " from " << c.startMs << " to " << c.endMs);
    const auto lines = linesOfTimer(c.label, c.thresholdMs, c.startMs, c.endMs);
    if (c.line) {
      EXPECT_EQ(lines, std::vector<std::string>{*c.line});
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
  }
}

TEST(ScopedTimerTest, KeepsItsOwnCopyOfTheLabel) {
  std::vector<std::string> lines;
  platform::DebugCapture capture([&](std::string_view line) { lines.emplace_back(line); });
  fakeNowMs = 0;
  {
    std::string label = "first";
    ScopedTimer timer(label, 0, fakeClock);
    label = "changed after the start";
    fakeNowMs = 1;
  }
  EXPECT_EQ(lines, std::vector<std::string>{"first : took 1ms!\n"});
}

TEST(ScopedTimerTest, TimesWithTheSystemClockByDefault) {
  std::vector<std::string> lines;
  platform::DebugCapture capture([&](std::string_view line) { lines.emplace_back(line); });
  {
    ScopedTimer timer("sleep", 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  ASSERT_EQ(lines.size(), 1u);
  const std::string& line = lines.front();
  const std::string prefix = "sleep : took ";
  const std::string suffix = "ms!\n";
  ASSERT_GT(line.size(), prefix.size() + suffix.size()) << line;
  EXPECT_EQ(line.substr(0, prefix.size()), prefix) << line;
  EXPECT_EQ(line.substr(line.size() - suffix.size()), suffix) << line;
  const std::string digits =
      line.substr(prefix.size(), line.size() - prefix.size() - suffix.size());
  ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << line;
  // Windows' clock may tick in steps of about 16 ms.
  EXPECT_GE(std::stoi(digits), 30 - 16) << line;
}

}  // namespace
}  // namespace common
