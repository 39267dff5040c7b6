/*
 * Runs the stats server as a child whose output and log go into a temporary folder, and learns its
 * port from its first output line. Records reads the log file from where it last stopped: it
 * buffers partial lines in m_unparsed and appends parsed records to m_records. RecordsOf, Received
 * and WaitForRecord all read through it, so each call picks up newly logged lines.
 */
#include "tests/support/server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "tools/stats-server/server_core.h"

namespace testsupport {
namespace {

// The port of the server's first line, "listening 127.0.0.1:PORT", once `output` holds it;
// 0 when it does not come within 10 s or the server ended.
unsigned short waitForListeningPort(const std::filesystem::path& output, pid_t server) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(output);
    std::string line;
    // Reaching end of file during getline means no newline yet, so a line still being written is
    // read again on the next round.
    if (std::getline(in, line) && !in.eof()) {
      unsigned port = 0;
      // A complete first line that does not match, or a port above 65535, ends the wait with 0 at
      // once.
      if (std::sscanf(line.c_str(), "listening 127.0.0.1:%u", &port) != 1 || port > 65535) {
        return 0;
      }
      return static_cast<unsigned short>(port);
    }
    // Signal 0 only tests for the process; if the test fails, the wait ends with 0.
    if (::kill(server, 0) != 0) return 0;
    ::poll(nullptr, 0, 5);
  }
  return 0;
}

// Splits "kind id rest". For example, "recv 3 ab" gives kind recv, id 3 and field "ab" after
// unescaping. "accept" alone keeps id 0 and an empty field, and a bad escape becomes the field
// "<bad escape>".
LogRecord parseRecord(std::string_view line) {
  LogRecord record;
  const std::size_t kindEnd = line.find(' ');
  record.kind = std::string(line.substr(0, kindEnd));
  if (kindEnd == std::string_view::npos) return record;
  line.remove_prefix(kindEnd + 1);
  const std::size_t idEnd = line.find(' ');
  // strtoul gives 0 for an id with no leading digits.
  record.id = std::strtoul(std::string(line.substr(0, idEnd)).c_str(), nullptr, 10);
  if (idEnd == std::string_view::npos) return record;
  line.remove_prefix(idEnd + 1);
  if (record.kind == "recv" || record.kind == "line" || record.kind == "reply") {
    record.field = statsserver::unescapeLog(line).value_or("<bad escape>");
  } else {
    record.field = std::string(line);
  }
  return record;
}

}  // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& options) {
  // With no folder nothing starts, and m_port stays 0, so Started() is false.
  if (!m_folder.Made()) return;
  const std::filesystem::path logPath = m_folder.path() / "log";
  const std::filesystem::path outputPath = m_folder.path() / "output";
  std::vector<std::string> arguments = {STATS_SERVER_PATH, "--port", "0", "--log", logPath};
  arguments.insert(arguments.end(), options.begin(), options.end());
  m_server.emplace(std::move(arguments), outputPath);
  if (!m_server->Running()) return;
  m_port = waitForListeningPort(outputPath, m_server->Pid());
  // This is opened only after the wait for the port. If it fails, m_logFd stays -1 and Records
  // returns what it already has.
  m_logFd = ::open(logPath.c_str(), O_RDONLY | O_CLOEXEC);
}

ServerProcess::~ServerProcess() {
  // The server is stopped before the log descriptor closes; the folder goes last, as the first
  // member.
  Stop();
  if (m_logFd >= 0) ::close(m_logFd);
}

const std::vector<LogRecord>& ServerProcess::Records() {
  if (m_logFd < 0) return m_records;
  char buffer[64 * 1024];
  ssize_t count;
  // Reads until end of file for now. The descriptor keeps its offset, so the next call continues
  // from here.
  while ((count = ::read(m_logFd, buffer, sizeof buffer)) > 0) {
    m_unparsed.append(buffer, static_cast<std::size_t>(count));
  }
  std::size_t start = 0;
  for (std::size_t end; (end = m_unparsed.find('\n', start)) != std::string::npos;
       start = end + 1) {
    m_records.push_back(parseRecord(std::string_view(m_unparsed).substr(start, end - start)));
  }
  // Only parsed lines are dropped; an unfinished line stays for the next call.
  m_unparsed.erase(0, start);
  return m_records;
}

std::vector<LogRecord> ServerProcess::RecordsOf(std::string_view kind, unsigned long id) {
  std::vector<LogRecord> chosen;
  for (const LogRecord& record : Records()) {
    if (record.kind == kind && (id == 0 || record.id == id)) chosen.push_back(record);
  }
  return chosen;
}

std::string ServerProcess::Received(unsigned long id) {
  std::string bytes;
  for (const LogRecord& record : RecordsOf("recv", id)) bytes += record.field;
  return bytes;
}

bool ServerProcess::WaitForRecord(std::string_view kind, unsigned long id, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Each check calls Records again through RecordsOf and polls every 5 ms.
  while (RecordsOf(kind, id).empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::poll(nullptr, 0, 5);
  }
  return true;
}

void ServerProcess::Resume() {
  if (m_server && m_server->Running()) ::kill(m_server->Pid(), SIGUSR1);
}

int ServerProcess::Stop() { return m_server ? m_server->Stop() : -1; }

// Binding port 0 makes the kernel pick a free loopback port, which getsockname reads back. It is
// released on close, and 0 means a step failed.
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

}  // namespace testsupport
