#include "common/gui_handoff.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <atomic>
#include <memory>
#include <mutex>

#include "common/shutdown.h"

namespace common {

namespace {

// Shared by the waiting worker and the queued call, which may outlive the worker's wait
// when shutdown ends it.
struct Handoff {
  std::mutex mutex;  // held by the GUI thread while the work runs
  bool abandoned = false;
  std::atomic<bool> done{false};
  std::function<void()> work;
};

}  // namespace

bool runOnGuiThread(std::function<void()> work) {
  if (wxThread::IsMain()) {
    work();
    return true;
  }
  wxAppConsole* app = wxAppConsole::GetInstance();
  if (app == nullptr || shutdownRequested.load()) return false;

  auto handoff = std::make_shared<Handoff>();
  handoff->work = std::move(work);
  app->CallAfter([handoff] {
    {
      std::lock_guard lock(handoff->mutex);
      if (handoff->abandoned) return;
      handoff->work();
      handoff->done.store(true);
    }
    wakeWaiters();
  });

  if (waitUntilReadyOrShutdown([&] { return handoff->done.load(); })) return true;
  // Shutdown: give the work up unless the GUI thread is running it right now, in which case
  // this lock waits for it to finish (it references the caller's objects).
  std::lock_guard lock(handoff->mutex);
  if (handoff->done.load()) return true;
  handoff->abandoned = true;
  return false;
}

}  // namespace common
