// The process-wide shutdown signal: set once when the program ends, never cleared.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>

namespace common {

// True once the program has begun to end. Read it anywhere; set it only through
// requestShutdown(), which also wakes the waiting workers.
extern std::atomic<bool> shutdownRequested;

// Sets shutdownRequested and wakes every wait below. Any thread; later calls do nothing more.
void requestShutdown();

// A worker's sleep: returns true as soon as shutdown is requested, false after `timeout`.
// Any thread.
bool waitForShutdown(std::chrono::milliseconds timeout);

// Blocks until `ready()` holds or shutdown is requested, and returns ready(). `ready` is
// called with the signal's lock held, so it must be quick and take no lock that is held
// around wakeWaiters(). Whoever makes it true calls wakeWaiters() afterwards. Any thread.
bool waitUntilReadyOrShutdown(const std::function<bool()>& ready);

// A worker's sleep that a condition of its owner can end early: returns true as soon as
// shutdown is requested or `stop()` holds, false after `timeout`. `stop` follows the rules of
// waitUntilReadyOrShutdown's `ready` (whoever makes it true calls wakeWaiters()). Any thread.
bool waitForShutdownOr(std::chrono::milliseconds timeout, const std::function<bool()>& stop);

// Wakes the waits of waitUntilReadyOrShutdown and waitForShutdownOr so they re-check their
// condition. Any thread.
void wakeWaiters();

}  // namespace common
