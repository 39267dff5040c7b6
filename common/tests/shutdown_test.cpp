#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "common/shutdown.h"

namespace common {
namespace {

using namespace std::chrono_literals;

// Shutdown is requested once per process and never undone, so the whole life of the signal
// is one test; nothing else in this program depends on it.
TEST(ShutdownTest, WaitsEndOnTheirConditionOrOnShutdown) {
  ASSERT_FALSE(shutdownRequested.load());
  EXPECT_FALSE(waitForShutdown(1ms));

  // A condition made true by another thread ends the wait.
  std::atomic<bool> ready{false};
  std::thread setter([&] {
    ready.store(true);
    wakeWaiters();
  });
  EXPECT_TRUE(waitUntilReadyOrShutdown([&] { return ready.load(); }));
  setter.join();

  // A timed sleep ends on its owner's condition, or after its timeout when nothing happens.
  EXPECT_FALSE(waitForShutdownOr(1ms, [] { return false; }));
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    stop.store(true);
    wakeWaiters();
  });
  EXPECT_TRUE(waitForShutdownOr(1h, [&] { return stop.load(); }));
  stopper.join();

  // Waits that would last for ever end on shutdown; the timeouts are only a safety net
  // against a hanging test, far above what a wake-up takes.
  std::atomic<bool> sleeperWoke{false};
  std::atomic<bool> waiterResult{true};
  std::atomic<bool> timedWoke{false};
  std::thread sleeper([&] { sleeperWoke.store(waitForShutdown(1h)); });
  std::thread timed([&] { timedWoke.store(waitForShutdownOr(1h, [] { return false; })); });
  std::thread waiter([&] { waiterResult.store(waitUntilReadyOrShutdown([] { return false; })); });
  requestShutdown();
  sleeper.join();
  waiter.join();
  timed.join();
  EXPECT_TRUE(sleeperWoke.load());
  EXPECT_TRUE(timedWoke.load());
  EXPECT_FALSE(waiterResult.load());
  EXPECT_TRUE(shutdownRequested.load());
  EXPECT_TRUE(waitForShutdown(0ms));
}

}  // namespace
}  // namespace common
