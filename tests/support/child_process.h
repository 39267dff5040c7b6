// A program that a test starts beside itself, ended and reaped before the test goes on.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Starts `args[0]` (a path) with the arguments after it. Its standard output goes to `output`
// (created or emptied, mode 0600) when one is given, else to the test's own. The destructor
// stops it as Stop() does, so declare it after the folder it writes into.
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> args, const std::filesystem::path& output = {});
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Started and not yet stopped (it may have ended by itself meanwhile).
  bool Running() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // Sends SIGTERM and waits until the program has ended. Its exit status; -1 when it ended
  // by a signal or was not running.
  int Stop();

 private:
  pid_t m_pid = -1;
};

}  // namespace testsupport
