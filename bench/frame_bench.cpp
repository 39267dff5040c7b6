#include "bench/frame_bench.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <unistd.h>

#include <cstdio>

#include "app/main_app.h"
#include "app/main_frame.h"
#include "common/shutdown.h"
#include "net/net_link.h"
#include "watch/chat_watcher.h"

namespace framebench {
namespace {

class BenchApp : public wxApp {
 public:
  bool OnInit() override { return true; }
};

}  // namespace

void pumpUntil(const std::function<bool()>& done) {
  wxEventLoopBase* loop = wxEventLoopBase::GetActive();
  while (true) {
    wxTheApp->ProcessPendingEvents();
    if (done()) return;
    loop->DispatchTimeout(1);
  }
}

int runWithFrame(int argc, char** argv, const std::function<void(app::MainFrame&)>& prepare,
                 const std::function<void()>& finish) {
  benchmark::Initialize(&argc, argv);
  wxApp::SetInstance(new BenchApp);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "%s: the toolkit could not start (no display?)\n", argv[0]);
    return 2;
  }
  wxLog::EnableLogging(false);
  {
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    app::MainFrame* frame = app::StartUp(*wxTheApp);
    if (frame == nullptr) return 2;
    if (prepare) prepare(*frame);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The workers end as at the frame's end, so that `finish` may remove what they write into
    // (the link worker's scan keeps the seat capture in the cache folder).
    common::requestShutdown();
    if (watch::theChatWatcher != nullptr) watch::theChatWatcher->StopWatching();
    if (net::NetLink* link = frame->GetNetLink()) link->StopWorker();
  }
  if (finish) finish();
  // Destroying the main frame ends the process with status 1 by design; a finished
  // measurement ends here instead.
  std::fflush(stdout);
  _exit(0);
}

}  // namespace framebench
