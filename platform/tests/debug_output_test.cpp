#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/debug_output.h"

namespace platform {
namespace {

// A capture that records every line it receives.
struct RecordingCapture {
  std::vector<std::string> lines;
  DebugCapture capture{[this](std::string_view line) { lines.emplace_back(line); }};
};

TEST(DebugOutputTest, CaptureReceivesEachLineExactlyAndInOrder) {
  const std::vector<std::string> written = {
      "SetCard: pos: 2 card: 14 suit 3\n",
      "New Game!!\r\n",
      "",
      "no line break",
      "getTopHands -- Ah Kd -- Qs Jh Tc \n",
      "%s %d %n %%\n",  // passed through, never used as a format
      std::string("nul\0inside\n", 11),
      "\ttabs\tand trailing blanks  \n",
      std::string(100000, 'x') + "\n",
  };
  RecordingCapture recorder;
  for (const auto& line : written) debugOutput(line);
  ASSERT_EQ(recorder.lines.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(recorder.lines[i], written[i]) << "line " << i;
  }
}

TEST(DebugOutputTest, LinesFromSeveralThreadsArriveWholeOneAtATime) {
  constexpr int kThreads = 4;
  constexpr int kLinesPerThread = 500;
  const auto lineOf = [](int thread, int number) {
    return "thread " + std::to_string(thread) + " line " + std::to_string(number) + " " +
           std::string(100, static_cast<char>('a' + thread)) + "\n";
  };

  // The sink writes each line piece by piece and lets other threads run in between, as a
  // slow writer would: were two calls ever in it at once, their characters would mix.
  std::atomic<int> callsInSink{0};
  std::atomic<bool> overlapped{false};
  std::string transcript;
  {
    DebugCapture capture([&](std::string_view line) {
      if (callsInSink.fetch_add(1) != 0) overlapped = true;
      for (std::size_t i = 0; i < line.size(); ++i) {
        transcript += line[i];
        if (i % 16 == 0) std::this_thread::yield();
      }
      callsInSink.fetch_sub(1);
    });
    std::latch start(kThreads);
    std::vector<std::thread> writers;
    for (int thread = 0; thread < kThreads; ++thread) {
      writers.emplace_back([&, thread] {
        start.arrive_and_wait();
        for (int number = 0; number < kLinesPerThread; ++number) {
          debugOutput(lineOf(thread, number));
        }
      });
    }
    for (auto& writer : writers) writer.join();
  }

  EXPECT_FALSE(overlapped) << "the sink was entered by two threads at once";
  // Each thread's lines arrive whole and in the order that thread wrote them.
  std::vector<int> next(kThreads, 0);
  std::size_t lineCount = 0;
  for (std::size_t begin = 0; begin < transcript.size(); ++lineCount) {
    const std::size_t end = transcript.find('\n', begin);
    ASSERT_NE(end, std::string::npos) << "unfinished line at " << begin;
    const std::string line = transcript.substr(begin, end + 1 - begin);
    begin = end + 1;
    ASSERT_GE(line.size(), 8u) << line;
    const int thread = line[7] - '0';
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
    ASSERT_LT(next[thread], kLinesPerThread) << line;
    ASSERT_EQ(line, lineOf(thread, next[thread]));
    ++next[thread];
  }
  EXPECT_EQ(lineCount, static_cast<std::size_t>(kThreads * kLinesPerThread));
}

TEST(DebugOutputTest, CaptureEndsWithItsScopeAndRestoresTheOuterOne) {
  std::vector<std::string> outer;
  std::vector<std::string> inner;
  {
    DebugCapture outerCapture([&](std::string_view line) { outer.emplace_back(line); });
    debugOutput("1\n");
    {
      DebugCapture innerCapture([&](std::string_view line) { inner.emplace_back(line); });
      debugOutput("2\n");
    }
    debugOutput("3\n");
  }
  // To the system's debug output, not to either ended capture.
  debugOutput("4\n");

  EXPECT_EQ(outer, (std::vector<std::string>{"1\n", "3\n"}));
  EXPECT_EQ(inner, (std::vector<std::string>{"2\n"}));
}

}  // namespace
}  // namespace platform
