#include "tools/table-sim/console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace tablesim {

namespace {

// A signal handler may only touch lock-free atomics and make async-signal-safe calls.
std::atomic<bool> stopped{false};
static_assert(std::atomic<bool>::is_always_lock_free);
int signalPipe[2] = {-1, -1};

void onSignal(int) {
  stopped = true;
  const char byte = 1;
  // Nothing to do when the pipe is full: one byte already says it.
  [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}

}  // namespace

bool setUpConsole() {
  if (pipe(signalPipe) != 0) return false;
  for (int fd : signalPipe) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return true;
}

bool stopRequested() { return stopped; }

std::intptr_t stopWaitable() { return signalPipe[0]; }

}  // namespace tablesim
