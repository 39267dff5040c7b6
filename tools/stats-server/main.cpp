// stats-server: a stand-in stats and advice server for the link's tests and the demo.
//
//   stats-server [--port N] [--login TEXT] [--log FILE] [--refuse] [--drop-after-bytes N]
//                [--drop-after-login] [--flood BYTES] [--stall-after-login]
//                [--recv-buffer BYTES]
//
// Listens on 127.0.0.1, port N (default 18528; 0 picks a free one). Its first line on standard
// output is "listening 127.0.0.1:PORT". Each client must send the login line first (TEXT,
// default "BAWLU yfh", then "\r\n"); a client that sends another first line is answered
// "Login refused." and closed. After the login the server answers "Welcome to the stats
// server.", then every hole-card line ("Dealer: Hole Cards: Ah Kd") with one line of advice;
// other lines (chat) only reach the log. Every line the server writes ends in "\r\n". Clients
// are served together, and one that vanishes only ends its own connection.
//
// Faults for tests: --refuse closes every connection as soon as it is accepted;
// --drop-after-bytes closes a connection once N bytes came from it; --drop-after-login closes
// it right after a good login; --flood sends BYTES of "Flood ..." lines after the login, as
// fast as the client takes them; --stall-after-login stops reading from a client after its
// login until the server gets SIGUSR1 (a client that does not stop writing then fills the
// socket's buffers); --recv-buffer sets the receive buffer of the connections (SO_RCVBUF),
// so that little is needed to fill it.
//
// The log (FILE, default standard output) has one record per line, flushed as written:
//   accept ID              a connection was accepted (IDs count from 1)
//   recv ID BYTES          bytes as received in one read
//   login ID ok            the login line was right
//   login ID refused LINE  it was not
//   line ID LINE           a complete line after the login, without its line end
//   reply ID BYTES         what the server wrote (flood lines excepted)
//   flood ID COUNT         the flood of COUNT bytes begins
//   close ID REASON        peer, error, refused, bad-login, drop-bytes, drop-login or shutdown
// BYTES and LINE are escaped (server_core.h: escapeForLog) and come last, since they may hold
// blanks. SIGTERM or SIGINT ends the server with status 0; bad options end it with status 2.
// SIGUSR1 makes it read again from stalled clients.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/stats-server/server_core.h"

namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kFloodChunk = 64 * 1024;

struct Options {
  unsigned port = 18528;
  std::string login = statsserver::kDefaultLogin;
  std::string logPath;
  bool refuse = false;
  std::optional<std::uint64_t> dropAfterBytes;
  bool dropAfterLogin = false;
  std::uint64_t floodBytes = 0;
  bool stallAfterLogin = false;
  int recvBufferBytes = 0;  // 0: the system's
};

void printUsage(std::FILE* to) {
  std::fputs(
      "usage: stats-server [--port N] [--login TEXT] [--log FILE] [--refuse]\n"
      "                    [--drop-after-bytes N] [--drop-after-login] [--flood BYTES]\n"
      "                    [--stall-after-login] [--recv-buffer BYTES]\n",
      to);
}

std::optional<std::uint64_t> parseNumber(const char* text) {
  if (text == nullptr || *text < '0' || *text > '9') return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return value;
}

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (name == "--refuse") {
      options.refuse = true;
    } else if (name == "--drop-after-login") {
      options.dropAfterLogin = true;
    } else if (name == "--stall-after-login") {
      options.stallAfterLogin = true;
    } else if (name == "--port") {
      const auto port = parseNumber(value);
      if (!port || *port > 65535) return std::nullopt;
      options.port = static_cast<unsigned>(*port);
      ++i;
    } else if (name == "--login" && value != nullptr) {
      options.login = value;
      ++i;
    } else if (name == "--log" && value != nullptr) {
      options.logPath = value;
      ++i;
    } else if (name == "--drop-after-bytes") {
      options.dropAfterBytes = parseNumber(value);
      if (!options.dropAfterBytes) return std::nullopt;
      ++i;
    } else if (name == "--recv-buffer") {
      const auto bytes = parseNumber(value);
      if (!bytes || *bytes == 0 || *bytes > (1u << 30)) return std::nullopt;
      options.recvBufferBytes = static_cast<int>(*bytes);
      ++i;
    } else if (name == "--flood") {
      const auto bytes = parseNumber(value);
      if (!bytes) return std::nullopt;
      options.floodBytes = *bytes;
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// The log: one record per line, flushed at once so that a test reads it while we run.
class Log {
 public:
  explicit Log(std::FILE* file) : m_file(file) {}
  void Record(std::string_view kind, unsigned long id, std::string_view rest = {}) {
    std::fprintf(m_file, "%.*s %lu", static_cast<int>(kind.size()), kind.data(), id);
    if (!rest.empty()) {
      std::fputc(' ', m_file);
      std::fwrite(rest.data(), 1, rest.size(), m_file);
    }
    std::fputc('\n', m_file);
    std::fflush(m_file);
  }

 private:
  std::FILE* m_file;
};

struct Client {
  int fd = -1;
  unsigned long id = 0;
  statsserver::LineSplitter lines;
  bool loggedIn = false;
  std::uint64_t received = 0;
  std::string out;  // waiting to be written, from outStart
  std::size_t outStart = 0;
  std::uint64_t floodLeft = 0;
  std::uint64_t floodLine = 0;
  bool stalled = false;               // not read from until SIGUSR1
  const char* closeReason = nullptr;  // set once the connection is to be closed
};

// Signals reach the poll loop as bytes through this pipe.
int signalPipe[2] = {-1, -1};
constexpr char kTerminateByte = 'T';
constexpr char kResumeByte = 'R';

extern "C" void onSignal(int number) {
  const int saved = errno;
  const char byte = number == SIGUSR1 ? kResumeByte : kTerminateByte;
  [[maybe_unused]] const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

class Server {
 public:
  Server(const Options& options, Log& log) : m_options(options), m_log(log) {}

  // Binds and listens; prints the "listening" line. False (with a message) on failure.
  bool Listen() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) return fail("socket");
    const int yes = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // Set before listen: accepted connections inherit it, with a window scale to match.
    if (m_options.recvBufferBytes > 0) {
      ::setsockopt(m_listenFd, SOL_SOCKET, SO_RCVBUF, &m_options.recvBufferBytes,
                   sizeof m_options.recvBufferBytes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(m_options.port));
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      return fail("bind");
    }
    if (::listen(m_listenFd, 16) != 0) return fail("listen");
    socklen_t length = sizeof address;
    if (::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return fail("getsockname");
    }
    std::printf("listening 127.0.0.1:%u\n", static_cast<unsigned>(ntohs(address.sin_port)));
    std::fflush(stdout);
    return true;
  }

  // Serves until SIGTERM or SIGINT.
  void Serve() {
    std::vector<pollfd> polled;
    while (true) {
      polled.clear();
      polled.push_back({signalPipe[0], POLLIN, 0});
      polled.push_back({m_listenFd, POLLIN, 0});
      for (const Client& client : m_clients) {
        const bool writing = client.outStart < client.out.size() || client.floodLeft > 0;
        const short events = (client.stalled ? 0 : POLLIN) | (writing ? POLLOUT : 0);
        polled.push_back({client.fd, events, 0});
      }
      if (::poll(polled.data(), polled.size(), -1) < 0) {
        if (errno == EINTR) continue;
        std::perror("stats-server: poll");
        break;
      }
      if (polled[0].revents != 0 && TakeSignals()) break;
      // Clients accepted now are polled from the next round on.
      const std::size_t polledClients = m_clients.size();
      if (polled[1].revents & POLLIN) AcceptAll();
      for (std::size_t i = 0; i < polledClients; ++i) {
        Client& client = m_clients[i];
        const short events = polled[i + 2].revents;
        if (events & (POLLIN | POLLHUP | POLLERR)) Receive(client);
        if (client.closeReason == nullptr && (events & POLLOUT)) Flush(client);
      }
      CloseFinished();
    }
    for (Client& client : m_clients) client.closeReason = "shutdown";
    CloseFinished();
  }

 private:
  bool fail(const char* what) {
    std::fprintf(stderr, "stats-server: %s: %s\n", what, std::strerror(errno));
    return false;
  }

  // Reads the signals that arrived; true when one asks the server to end.
  bool TakeSignals() {
    char bytes[16];
    ssize_t count;
    bool terminate = false;
    while ((count = ::read(signalPipe[0], bytes, sizeof bytes)) > 0) {
      for (ssize_t i = 0; i < count; ++i) {
        if (bytes[i] == kTerminateByte) terminate = true;
        if (bytes[i] == kResumeByte) {
          for (Client& client : m_clients) client.stalled = false;
        }
      }
    }
    return terminate;
  }

  void AcceptAll() {
    while (true) {
      const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN: no more waiting; other errors end with the client
      Client client;
      client.fd = fd;
      client.id = ++m_lastId;
      m_log.Record("accept", client.id);
      if (m_options.refuse) client.closeReason = "refused";
      m_clients.push_back(std::move(client));
    }
  }

  void Receive(Client& client) {
    char buffer[kReadSize];
    const ssize_t count = ::recv(client.fd, buffer, sizeof buffer, 0);
    if (count == 0) {
      client.closeReason = "peer";
      return;
    }
    if (count < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) client.closeReason = "error";
      return;
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(count));
    m_log.Record("recv", client.id, statsserver::escapeForLog(bytes));
    client.received += static_cast<std::uint64_t>(count);
    for (const std::string& line : client.lines.Add(bytes)) {
      HandleLine(client, line);
      if (client.closeReason != nullptr) return;
    }
    if (m_options.dropAfterBytes && client.received >= *m_options.dropAfterBytes) {
      client.closeReason = "drop-bytes";
    }
  }

  void HandleLine(Client& client, const std::string& line) {
    if (!client.loggedIn) {
      if (line != m_options.login) {
        m_log.Record("login", client.id, "refused " + statsserver::escapeForLog(line));
        Reply(client, "Login refused.\r\n");
        client.closeReason = "bad-login";
        return;
      }
      client.loggedIn = true;
      m_log.Record("login", client.id, "ok");
      if (m_options.dropAfterLogin) {
        client.closeReason = "drop-login";
        return;
      }
      client.stalled = m_options.stallAfterLogin;
      Reply(client, "Welcome to the stats server.\r\n");
      if (m_options.floodBytes > 0) {
        client.floodLeft = m_options.floodBytes;
        m_log.Record("flood", client.id, std::to_string(m_options.floodBytes));
      }
      return;
    }
    m_log.Record("line", client.id, statsserver::escapeForLog(line));
    if (const auto advice = statsserver::adviceFor(line)) Reply(client, *advice);
  }

  void Reply(Client& client, const std::string& text) {
    m_log.Record("reply", client.id, statsserver::escapeForLog(text));
    client.out.append(text);
    Flush(client);
  }

  // Writes what the socket takes now, refilling from the flood.
  void Flush(Client& client) {
    while (client.closeReason == nullptr) {
      if (client.outStart == client.out.size()) {
        client.out.clear();
        client.outStart = 0;
        if (client.floodLeft == 0) return;
        FillFlood(client);
      }
      const ssize_t sent = ::send(client.fd, client.out.data() + client.outStart,
                                  client.out.size() - client.outStart, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        client.closeReason = "error";
        return;
      }
      client.outStart += static_cast<std::size_t>(sent);
    }
  }

  void FillFlood(Client& client) {
    while (client.out.size() < kFloodChunk && client.floodLeft > 0) {
      char line[96];
      const int length = std::snprintf(
          line, sizeof line, "Flood %010llu: stats and advice, stats and advice, stats.\r\n",
          static_cast<unsigned long long>(++client.floodLine));
      const std::size_t take =
          std::min<std::uint64_t>(client.floodLeft, static_cast<std::uint64_t>(length));
      client.out.append(line, take);
      client.floodLeft -= take;
    }
  }

  void CloseFinished() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_clients.size(); ++i) {
      Client& client = m_clients[i];
      if (client.closeReason == nullptr) {
        if (kept != i) m_clients[kept] = std::move(client);
        ++kept;
        continue;
      }
      ::close(client.fd);
      m_log.Record("close", client.id, client.closeReason);
    }
    m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(kept), m_clients.end());
  }

  const Options& m_options;
  Log& m_log;
  int m_listenFd = -1;
  unsigned long m_lastId = 0;
  std::vector<Client> m_clients;
};

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    printUsage(stderr);
    return 2;
  }
  std::FILE* logFile = stdout;
  if (!options->logPath.empty()) {
    logFile = std::fopen(options->logPath.c_str(), "w");
    if (logFile == nullptr) {
      std::fprintf(stderr, "stats-server: %s: %s\n", options->logPath.c_str(),
                   std::strerror(errno));
      return 2;
    }
  }

  if (::pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    std::perror("stats-server: pipe");
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGUSR1, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  Log log(logFile);
  Server server(*options, log);
  if (!server.Listen()) return 1;
  server.Serve();
  if (logFile != stdout) std::fclose(logFile);
  return 0;
}
