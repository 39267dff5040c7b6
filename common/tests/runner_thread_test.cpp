/*
 * Runs a Counter through start and join: JoinThread gives -1 before any start, and otherwise the
 * result of Run, which runs on a thread other than the test's.
 */
#include "common/runner_thread.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <atomic>
#include <thread>

namespace common {
namespace {

class Counter : public Runnable {
 public:
  // Joining here keeps the thread from outliving the members Run writes.
  ~Counter() override { JoinThread(); }
  int Run() override {
    m_runThread = std::this_thread::get_id();
    return ++m_runs * 10;
  }
  std::atomic<int> m_runs{0};
  std::thread::id m_runThread;
};

TEST(RunnerThread, RunsTheBodyOnItsOwnThreadAndGivesItsResultAsExitCode) {
  wxInitializer toolkit;
  ASSERT_TRUE(toolkit.IsOk());
  Counter counter;
  EXPECT_EQ(counter.JoinThread(), -1) << "no thread yet";
  ASSERT_TRUE(counter.StartThread());
  EXPECT_EQ(counter.JoinThread(), 10);
  EXPECT_NE(counter.m_runThread, std::this_thread::get_id());
  // Starting again replaces the earlier thread object (joined first).
  ASSERT_TRUE(counter.StartThread());
  ASSERT_TRUE(counter.StartThread());
  // Three runs in all, so the last returns 3 * 10.
  EXPECT_EQ(counter.JoinThread(), 30);
  EXPECT_EQ(counter.m_runs, 3);
}

}  // namespace
}  // namespace common
