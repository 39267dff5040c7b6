// A lock taken in the order its tickets were drawn.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace common {

// Calculation runs must hold the calculation lock in the order they were requested, or an
// older run could clear the results after a newer one. A plain mutex does not promise that
// (the later of two threads started back to back sometimes wins), so each request draws a
// ticket when it is made and its run waits until that ticket is served.
//
// Every ticket drawn must be acquired and released exactly once, or the tickets after it
// wait for ever. Any thread.
class TicketLock {
 public:
  using Ticket = std::uint64_t;

  // The next ticket; cheap, never blocks.
  Ticket Draw();
  // Blocks until every earlier ticket has been released, then holds the lock.
  void Acquire(Ticket ticket);
  // Releases the lock held with the ticket being served, letting the next one in.
  void Release();

 private:
  std::mutex m_mutex;
  std::condition_variable m_turn;
  Ticket m_nextTicket = 0;
  Ticket m_serving = 0;
};

}  // namespace common
