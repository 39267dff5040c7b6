// The server as a process: several clients, clients that vanish, the fault options, the end
// on SIGTERM. Each test starts its own server on a free port.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/server_process.h"

namespace statsserver {
namespace {

using namespace std::chrono_literals;
using testsupport::LogRecord;
using testsupport::ServerProcess;

// A blocking TCP client with bounded reads.
class TestClient {
 public:
  // If connect fails, the descriptor is closed and set to -1. Connected() then reports false and
  // Close() does nothing. A failed socket() also ends here, because connect on -1 fails.
  explicit TestClient(unsigned short port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(m_fd);
      m_fd = -1;
    }
  }
  ~TestClient() { Close(); }
  // Without copies, no two objects can close the same descriptor.
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool Connected() const { return m_fd >= 0; }
  void Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }
  // MSG_NOSIGNAL makes a send to a connection the server has closed return an error instead of
  // raising SIGPIPE in the test process. The result is true only when one call took every byte.
  bool Send(std::string_view bytes) {
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Reads until `wanted` bytes have come in all, the server closes, or `timeout` passes.
  std::string Read(std::size_t wanted, std::chrono::milliseconds timeout = 10s) {
    // The deadline is fixed once, so all polls together stay within `timeout`.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (m_received.size() < wanted && !m_closed) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd polled{m_fd, POLLIN, 0};
      // On a poll timeout or error the loop goes round again; `left` is recomputed and the loop
      // breaks once the deadline has passed.
      if (::poll(&polled, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[64 * 1024];
      const ssize_t count = ::recv(m_fd, buffer, sizeof buffer, 0);
      // 0 means the server closed in order; an error such as a reset is also taken as closed, so
      // Read stops waiting.
      if (count <= 0) {
        m_closed = true;
      } else {
        m_received.append(buffer, static_cast<std::size_t>(count));
      }
    }
    return m_received;
  }
  // Reads until the server closes the connection (or `timeout` passes).
  std::string ReadAll(std::chrono::milliseconds timeout = 10s) {
    // `npos` bytes can never arrive, so only a close or the deadline ends the read.
    return Read(std::string::npos, timeout);
  }
  bool ClosedByServer() const { return m_closed; }

 private:
  int m_fd = -1;
  std::string m_received;
  bool m_closed = false;
};

constexpr std::string_view kLogin = "BAWLU yfh\r\n";
constexpr std::string_view kWelcome = "Welcome to the stats server.\r\n";

TEST(StatsServer, ServesSeveralClientsAndSurvivesOneThatVanishes) {
  ServerProcess server;
  ASSERT_TRUE(server.Started());
  TestClient first(server.Port());
  TestClient second(server.Port());
  ASSERT_TRUE(first.Connected() && second.Connected());

  ASSERT_TRUE(first.Send(kLogin));
  EXPECT_EQ(first.Read(kWelcome.size()), kWelcome);
  // The hole-card line in pieces, as TCP may deliver it.
  for (std::string_view piece : {"\r\nDealer: Hole Ca", "rds: Ah K", "d\r\n"}) {
    ASSERT_TRUE(first.Send(piece));
  }
  const std::string advice = "Advice: AK, group 2: raise.\r\n";
  EXPECT_EQ(first.Read(kWelcome.size() + advice.size()), std::string(kWelcome) + advice);
  // Half a line, then gone; the server notices before the other client goes on.
  ASSERT_TRUE(first.Send("Dealer: Ann ca"));
  first.Close();
  // Connection 1 is the first client. Waiting for its close record makes the server handle the
  // vanished client before the second client goes on.
  ASSERT_TRUE(server.WaitForRecord("close", 1));

  // The login and a game line come in one send, so the server must split several lines out of one
  // read.
  ASSERT_TRUE(second.Send(std::string(kLogin) + "Dealer: Ann calls [$2]\r\n"));
  ASSERT_TRUE(second.Send("\r\nDealer: Hole Cards: 7c 2d\r\n"));
  const std::string fold = "Advice: 72, no group: fold.\r\n";
  EXPECT_EQ(second.Read(kWelcome.size() + fold.size()), std::string(kWelcome) + fold);
  EXPECT_FALSE(second.ClosedByServer());

  EXPECT_EQ(server.Stop(), 0);
  EXPECT_EQ(server.Received(1),
            std::string(kLogin) + "\r\nDealer: Hole Cards: Ah Kd\r\nDealer: Ann ca");
  EXPECT_EQ(server.RecordsOf("close", 1).at(0).field, "peer");
  std::vector<std::string> lines;
  for (const LogRecord& record : server.RecordsOf("line", 2)) lines.push_back(record.field);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"Dealer: Ann calls [$2]", "", "Dealer: Hole Cards: 7c 2d"}));
  EXPECT_EQ(server.RecordsOf("close", 2).at(0).field, "shutdown");
}

struct FaultCase {
  const char* what;
  std::vector<std::string> options;
  std::string sent;
  std::string answer;  // everything the client reads before the server closes
  const char* closeReason;
};

TEST(StatsServer, FaultOptionsCloseOrFloodAsAsked) {
  const std::vector<FaultCase> cases = {
      {"wrong login", {}, "BAWLU yfh!\r\nDealer: x\r\n", "Login refused.\r\n", "bad-login"},
      {"login of the option",
       {"--login", "me 2"},
       "BAWLU yfh\r\n",
       "Login refused.\r\n",
       "bad-login"},
      {"refuse", {"--refuse"}, "", "", "refused"},
      {"drop after login", {"--drop-after-login"}, "BAWLU yfh\r\nDealer: x\r\n", "", "drop-login"},
      {"drop after 20 bytes",
       {"--drop-after-bytes", "20"},
       "BAWLU yfh\r\nDealer: Ann folds.\r\n",
       std::string(kWelcome),
       "drop-bytes"},
  };
  // Each case gets a fresh server with its own options, so the close record is always that of
  // connection 1.
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    ServerProcess server(c.options);
    ASSERT_TRUE(server.Started());
    TestClient client(server.Port());
    ASSERT_TRUE(client.Connected());
    // The refuse case sends nothing, because the server closes without reading.
    if (!c.sent.empty()) client.Send(c.sent);
    EXPECT_EQ(client.ReadAll(), c.answer);
    EXPECT_TRUE(client.ClosedByServer());
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_EQ(server.RecordsOf("close", 1).at(0).field, c.closeReason);
  }

  // The flood: exactly the bytes asked for after the welcome, the last line cut short.
  ServerProcess server({"--flood", "100"});
  ASSERT_TRUE(server.Started());
  TestClient client(server.Port());
  ASSERT_TRUE(client.Send(kLogin));
  // After the welcome come 100 bytes: the first flood line is 62 bytes with its "\r\n", and the 38
  // bytes of the second line make up the other part.
  const std::string expected = std::string(kWelcome) +
                               "Flood 0000000001: stats and advice, stats and advice, stats.\r\n"
                               "Flood 0000000002: stats and advice, st";
  EXPECT_EQ(client.Read(expected.size()), expected);
  EXPECT_EQ(server.Stop(), 0);
  // The accumulated string is read again after the server has exited. An equal result shows that
  // no byte past the 100 came before the close.
  EXPECT_EQ(client.ReadAll(), expected) << "nothing more before the server closed";
  EXPECT_EQ(server.RecordsOf("flood", 1).at(0).field, "100");
}

}  // namespace
}  // namespace statsserver
