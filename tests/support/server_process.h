// The stats server as a child process of a test, and its log read back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace testsupport {

// One record of the server's log.
struct LogRecord {
  std::string kind;  // accept, recv, login, line, reply, flood, close
  unsigned long id = 0;
  std::string field;  // the rest of the record; the bytes themselves for recv, line and reply
};

class ServerProcess {
 public:
  // Starts stats-server on a free port of 127.0.0.1 (--port 0: the server takes one and names
  // it) with `options` added, logging into a fresh folder, and waits (at most 10 s) for its
  // "listening" line; see Started().
  explicit ServerProcess(const std::vector<std::string>& options = {});
  // Stops the server if it still runs, then removes its folder.
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool Started() const { return m_port != 0; }
  unsigned short Port() const { return m_port; }

  // The records logged so far (complete lines only); each call reads what was added since
  // the last one.
  const std::vector<LogRecord>& Records();
  // The records of `kind`, of connection `id` (0: of every connection).
  std::vector<LogRecord> RecordsOf(std::string_view kind, unsigned long id = 0);
  // Every byte received on connection `id`, in order.
  std::string Received(unsigned long id);
  // Waits until a record of `kind` for connection `id` is logged; false after `timeoutMs`.
  // The log is a file of another process, so this reads it again every few milliseconds.
  bool WaitForRecord(std::string_view kind, unsigned long id, int timeoutMs = 10000);

  // Makes the server read again from the clients it stalls (--stall-after-login).
  void Resume();
  // Sends SIGTERM and waits for the server to end; its exit status, -1 when it ended
  // otherwise (or was not running).
  int Stop();

 private:
  TempFolder m_folder{"stats-server-test"};  // first made, last removed
  std::optional<ChildProcess> m_server;
  int m_logFd = -1;
  unsigned short m_port = 0;
  std::string m_unparsed;
  std::vector<LogRecord> m_records;
};

// A port of 127.0.0.1 that nothing listens on (bound and released at once).
unsigned short UnusedPort();

}  // namespace testsupport
