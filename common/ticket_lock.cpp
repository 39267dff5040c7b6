#include "common/ticket_lock.h"

namespace common {

TicketLock::Ticket TicketLock::Draw() {
  std::lock_guard lock(m_mutex);
  return m_nextTicket++;
}

void TicketLock::Acquire(Ticket ticket) {
  std::unique_lock lock(m_mutex);
  m_turn.wait(lock, [&] { return m_serving == ticket; });
}

void TicketLock::Release() {
  {
    std::lock_guard lock(m_mutex);
    ++m_serving;
  }
  // Every waiter checks whether its own ticket is now served.
  m_turn.notify_all();
}

}  // namespace common
