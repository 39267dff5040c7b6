/*
 * Tests TicketLock through Draw, Acquire and Release. One test draws every ticket before any
 * thread starts, then starts the threads newest first and checks over 50 rounds that the lock was
 * held in draw order. The other has eight threads bump a shared counter while they hold the lock,
 * and checks that it never went above one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

#include "common/ticket_lock.h"

namespace common {
namespace {

TEST(TicketLockTest, HoldersFollowTicketOrderWhateverTheThreadsStartingOrder) {
  for (int round = 0; round < 50; ++round) {
    TicketLock lock;
    constexpr int kRuns = 6;
    std::vector<TicketLock::Ticket> tickets;
    for (int i = 0; i < kRuns; ++i) tickets.push_back(lock.Draw());

    std::mutex orderMutex;
    std::vector<TicketLock::Ticket> order;
    std::vector<std::thread> runs;
    // Started newest first: each must still wait for all older tickets.
    for (int i = kRuns - 1; i >= 0; --i) {
      // Each thread captures its own ticket by value. The lock, the mutex and the order vector are
      // captured by reference.
      runs.emplace_back([&, ticket = tickets[static_cast<std::size_t>(i)]] {
        lock.Acquire(ticket);
        {
          std::lock_guard guard(orderMutex);
          order.push_back(ticket);
        }
        lock.Release();
      });
    }
    for (auto& run : runs) run.join();
    // A fresh lock hands out 0 to 5 in turn, so a correct run records exactly that sequence.
    ASSERT_EQ(order, tickets) << "round " << round;
  }
}

TEST(TicketLockTest, OneHolderAtATime) {
  TicketLock lock;
  int inside = 0;
  int mostInside = 0;
  std::vector<std::thread> runs;
  for (int i = 0; i < 8; ++i) {
    const auto ticket = lock.Draw();
    runs.emplace_back([&, ticket] {
      lock.Acquire(ticket);
      mostInside = std::max(mostInside, ++inside);  // guarded by the ticket lock itself
      --inside;
      lock.Release();
    });
  }
  for (auto& run : runs) run.join();
  EXPECT_EQ(mostInside, 1);
}

}  // namespace
}  // namespace common
