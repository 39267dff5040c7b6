// Calculation runs: one analysis of the table per request, on a thread of its own.
#pragma once

#include <wx/thread.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/ticket_lock.h"

namespace app {

// Held for the whole of one run, taken in the order the runs were requested: the tickets are
// drawn when a request is made, so the last request is always the last to run.
extern common::TicketLock calculationLock;

// One analysis run (getTopHands) of `args` (entry 0 is never read), reporting to the
// process-wide results list. Detached: it deletes itself when the run ends.
class CalculationThread : public wxThread {
 public:
  // `ticket` is the calculation lock's ticket drawn when the run was requested. Sets
  // common::latestRequestStamp to `requestStamp`, so that an older run gives up. GUI thread.
  CalculationThread(std::vector<std::string> args, std::uint32_t requestStamp,
                    common::TicketLock::Ticket ticket);

 protected:
  // Waits for its turn on the lock, clears the list, writes the run's debug line, runs the
  // analysis with every row added on the GUI thread, releases the lock. Returns 0.
  ExitCode Entry() override;

 private:
  std::vector<std::string> m_args;
  std::uint32_t m_requestStamp;
  common::TicketLock::Ticket m_ticket;
};

// Starts a run of `args` stamped with the millisecond clock: what the table view calls when
// the cards change. Returns false when the thread could not be started. GUI thread.
bool StartCalculation(std::vector<std::string> args);

// Runs constructed and not yet finished (waiting for the lock or running). Any thread.
int CalculationsInProgress();

// Where a run's nuts alert goes (the analysis asks for it on a rank of 3 or better). Called
// on the calculation thread. No alert until the app sets one; set it before the first run.
void SetNutsAlert(std::function<void()> alert);

}  // namespace app
