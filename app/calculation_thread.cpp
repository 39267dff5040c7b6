#include "app/calculation_thread.h"

#include <atomic>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "analysis/top_hands.h"
#include "app/results_list.h"
#include "common/gui_handoff.h"
#include "common/request_stamp.h"
#include "platform/clock.h"
#include "platform/debug_output.h"

namespace app {

common::TicketLock calculationLock;

namespace {

std::atomic<int> runsInProgress{0};
std::function<void()> nutsAlert;

// Rows go to the list on the GUI thread, one call at a time, each waited for, so they
// appear in the order the analysis writes them.
class ListReportHost : public common::ReportHost {
 public:
  void AddResultRow(common::ResultRow row) override {
    common::runOnGuiThread([&row] {
      if (ResultsList* list = GetResultsList()) list->AddResultRow(row);
    });
  }
  void PlayNutsSound() override {
    if (nutsAlert) nutsAlert();
  }
};

}  // namespace

CalculationThread::CalculationThread(std::vector<std::string> args, std::uint32_t requestStamp,
                                     common::TicketLock::Ticket ticket)
    : wxThread(wxTHREAD_DETACHED),
      m_args(std::move(args)),
      m_requestStamp(requestStamp),
      m_ticket(ticket) {
  runsInProgress.fetch_add(1);
  common::latestRequestStamp.store(requestStamp);
}

wxThread::ExitCode CalculationThread::Entry() {
  calculationLock.Acquire(m_ticket);
  common::runOnGuiThread([] {
    if (ResultsList* list = GetResultsList()) list->Clear();
  });

  std::string line = "getTopHands -- ";
  for (std::size_t i = 1; i < m_args.size(); ++i) line += m_args[i] + " ";
  line += "\n";
  platform::debugOutput(line);

  ListReportHost host;
  analysis::getTopHands(std::move(m_args), m_requestStamp, host);
  calculationLock.Release();
  runsInProgress.fetch_sub(1);
  return 0;
}

bool StartCalculation(std::vector<std::string> args) {
  const common::TicketLock::Ticket ticket = calculationLock.Draw();
  auto* thread = new CalculationThread(std::move(args), platform::millisecondClock(), ticket);
  if (thread->Run() == wxTHREAD_NO_ERROR) return true;

  // A detached thread that never started is ours to delete. Its ticket still has to be
  // served, or every later run would wait for it: a plain thread takes and passes it on.
  delete thread;
  platform::debugOutput("StartCalculation: the calculation thread could not be started\n");
  try {
    std::thread([ticket] {
      calculationLock.Acquire(ticket);
      calculationLock.Release();
      runsInProgress.fetch_sub(1);
    }).detach();
  } catch (const std::system_error&) {
    // Nothing left to hand the ticket on with; later runs cannot start either.
  }
  return false;
}

int CalculationsInProgress() { return runsInProgress.load(); }

void SetNutsAlert(std::function<void()> alert) { nutsAlert = std::move(alert); }

}  // namespace app
