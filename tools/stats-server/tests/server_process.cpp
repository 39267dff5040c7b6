/*
 * Runs the stats-server binary as a child process for end-to-end tests and reads back what it
 * logs. The constructor makes a temporary directory and spawns the server with --port 0 and a log
 * file in that directory. It reads the port from the "listening" line on the child's standard
 * output, then opens the log. Records parses the whole lines appended since its last call, and
 * RecordsOf, Received and WaitForRecord filter that cached list. Stop ends the child with SIGTERM
 * and reports its exit status; the destructor also removes the directory.
 */
#include "tools/stats-server/tests/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tools/stats-server/server_core.h"

extern char** environ;

namespace statsserver {
namespace {

// Reads the first line the server prints, "listening 127.0.0.1:PORT"; 0 when none comes.
unsigned short readListeningPort(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    pollfd polled{fd, POLLIN, 0};
    // The wait is at most 10 seconds in all. A poll that times out or fails loops back to the
    // deadline check.
    if (::poll(&polled, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[128];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    // Reading 0 bytes means the write end has closed, as when the server exits before it listens,
    // so no line will come.
    if (count <= 0) return 0;
    line.append(buffer, static_cast<std::size_t>(count));
  }
  unsigned port = 0;
  // Only the first line is parsed. Anything read past it is ignored.
  if (std::sscanf(line.c_str(), "listening 127.0.0.1:%u", &port) != 1 || port > 65535) return 0;
  return static_cast<unsigned short>(port);
}

LogRecord parseRecord(std::string_view line) {
  LogRecord record;
  const std::size_t kindEnd = line.find(' ');
  record.kind = std::string(line.substr(0, kindEnd));
  // A line without a blank gives only its kind.
  if (kindEnd == std::string_view::npos) return record;
  line.remove_prefix(kindEnd + 1);
  const std::size_t idEnd = line.find(' ');
  record.id = std::strtoul(std::string(line.substr(0, idEnd)).c_str(), nullptr, 10);
  if (idEnd == std::string_view::npos) return record;
  line.remove_prefix(idEnd + 1);
  // Only these three kinds hold escapeForLog output. Other fields, such as a login record's
  // "refused LINE", are kept as written.
  if (record.kind == "recv" || record.kind == "line" || record.kind == "reply") {
    // A field that does not unescape is replaced by "<bad escape>", so one bad record does not
    // stop the parsing.
    record.field = unescapeLog(line).value_or("<bad escape>");
  } else {
    record.field = std::string(line);
  }
  return record;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& options) {
  char directory[] = "/tmp/stats-server-test-XXXXXX";
  if (::mkdtemp(directory) == nullptr) return;
  m_directory = directory;
  const std::string logPath = m_directory + "/log";

  int pipeFds[2];
  // Both ends close on exec. The child's standard output is a dup2 copy, and such a copy does not
  // keep that flag.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
  std::vector<std::string> arguments = {STATS_SERVER_PATH, "--port", "0", "--log", logPath};
  arguments.insert(arguments.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  const int spawned =
      posix_spawn(&m_pid, STATS_SERVER_PATH, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  m_stdout = pipeFds[0];
  if (spawned != 0) {
    m_pid = -1;
    return;
  }
  m_port = readListeningPort(m_stdout);
  // The log is opened only after the listening line. The server opens its log before it listens,
  // so the file exists by now.
  m_logFd = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC);
}

ServerProcess::~ServerProcess() {
  // Stop runs first, so the server is gone before the directory holding its log is removed.
  Stop();
  if (m_stdout >= 0) ::close(m_stdout);
  if (m_logFd >= 0) ::close(m_logFd);
  if (!m_directory.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
  }
}

const std::vector<LogRecord>& ServerProcess::Records() {
  if (m_logFd < 0) return m_records;
  char buffer[64 * 1024];
  ssize_t count;
  while ((count = ::read(m_logFd, buffer, sizeof buffer)) > 0) {
    m_unparsed.append(buffer, static_cast<std::size_t>(count));
  }
  std::size_t start = 0;
  // Only complete lines are parsed. A record still being written stays in m_unparsed until a later
  // call completes it.
  for (std::size_t end; (end = m_unparsed.find('\n', start)) != std::string::npos;
       start = end + 1) {
    m_records.push_back(parseRecord(std::string_view(m_unparsed).substr(start, end - start)));
  }
  m_unparsed.erase(0, start);
  return m_records;
}

std::vector<LogRecord> ServerProcess::RecordsOf(std::string_view kind, unsigned long id) {
  std::vector<LogRecord> chosen;
  for (const LogRecord& record : Records()) {
    // Id 0 matches every client, since the server numbers its connections from 1.
    if (record.kind == kind && (id == 0 || record.id == id)) chosen.push_back(record);
  }
  return chosen;
}

std::string ServerProcess::Received(unsigned long id) {
  std::string bytes;
  // Joined together, the unescaped recv fields are the exact bytes the server read from that
  // client, in order.
  for (const LogRecord& record : RecordsOf("recv", id)) bytes += record.field;
  return bytes;
}

bool ServerProcess::WaitForRecord(std::string_view kind, unsigned long id, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Rereads the log every 5 ms until a matching record appears or the deadline passes.
  while (RecordsOf(kind, id).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::poll(nullptr, 0, 5);
  }
  return true;
}

void ServerProcess::Resume() {
  // The server answers SIGUSR1 by reading again from every stalled client.
  if (m_pid > 0) ::kill(m_pid, SIGUSR1);
}

int ServerProcess::Stop() {
  if (m_pid <= 0) return -1;
  ::kill(m_pid, SIGTERM);
  int status = 0;
  // Blocks until the child exits. The server ends with status 0 on SIGTERM.
  const pid_t ended = ::waitpid(m_pid, &status, 0);
  // m_pid is cleared whatever the outcome, so a later Stop, such as the destructor's, returns -1
  // without sending a signal.
  m_pid = -1;
  // Returns -1 when waiting failed or the child was ended by a signal instead of exiting.
  if (ended < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Binding loopback to port 0 lets the kernel pick a free port. The socket is closed before
// returning, so nothing listens on that port afterwards.
unsigned short UnusedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  unsigned short port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  ::close(fd);
  return port;
}

}  // namespace statsserver
