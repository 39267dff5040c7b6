#include "common/shutdown.h"

#include <condition_variable>
#include <mutex>

namespace common {

std::atomic<bool> shutdownRequested{false};

namespace {

// One lock and condition for every shutdown-aware wait: a waiter sleeps on this condition
// whatever it waits for, so requestShutdown reaches all of them with one notify_all.
std::mutex& signalMutex() {
  static std::mutex mutex;
  return mutex;
}

std::condition_variable& signalCondition() {
  static std::condition_variable condition;
  return condition;
}

}  // namespace

void requestShutdown() {
  {
    std::lock_guard lock(signalMutex());
    shutdownRequested.store(true);
  }
  signalCondition().notify_all();
}

bool waitForShutdown(std::chrono::milliseconds timeout) {
  std::unique_lock lock(signalMutex());
  return signalCondition().wait_for(lock, timeout, [] { return shutdownRequested.load(); });
}

bool waitUntilReadyOrShutdown(const std::function<bool()>& ready) {
  std::unique_lock lock(signalMutex());
  signalCondition().wait(lock, [&] { return ready() || shutdownRequested.load(); });
  return ready();
}

bool waitForShutdownOr(std::chrono::milliseconds timeout, const std::function<bool()>& stop) {
  std::unique_lock lock(signalMutex());
  return signalCondition().wait_for(lock, timeout,
                                    [&] { return stop() || shutdownRequested.load(); });
}

void wakeWaiters() {
  // Taking the lock orders this wake after a waiter's check of its condition, so a change
  // made just before the call cannot slip between that check and the waiter's sleep.
  { std::lock_guard lock(signalMutex()); }
  signalCondition().notify_all();
}

}  // namespace common
