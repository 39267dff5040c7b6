/*
 * Starts a program with posix_spawn, optionally sending its standard output to a file, and ends it
 * with SIGTERM followed by waitpid. The only state is m_pid: it is -1 until a spawn succeeds and
 * again after Stop(), so a second Stop() returns -1 without signalling anything.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace testsupport {

ChildProcess::ChildProcess(std::vector<std::string> args, const std::filesystem::path& output) {
  // With no arguments nothing is spawned and m_pid stays -1, so Running() is false.
  if (args.empty()) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // posix_spawn reports failure through its return value; m_pid is then reset to -1 so that
  // nothing later signals or waits on it.
  if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

int ChildProcess::Stop() {
  if (m_pid <= 0) return -1;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  pid_t ended;
  do {
    // A signal that interrupts waitpid only restarts the wait, so the child is reaped before Stop
    // returns.
    ended = ::waitpid(m_pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  m_pid = -1;
  if (ended < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace testsupport
