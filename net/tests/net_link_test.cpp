// NetLink in a real event loop, against the stats server or a scripted peer started by each
// test on a free port of 127.0.0.1. The settings live in a private directory of this run.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/settings.h"
#include "net/net_link.h"
#include "platform/debug_output.h"
#include "tests/support/gui_test_support.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"

namespace net {
namespace {

using namespace std::chrono_literals;
using testsupport::LogRecord;
using testsupport::ServerProcess;

constexpr const char* kConnected = "Connected to Chipsentinel attempting login\n";
constexpr const char* kFailed = "Connection failed, retrying in 30 seconds.\n";
constexpr const char* kWelcome = "Welcome to the stats server.\r\n";

// Settings of this run only, in a folder made before anything reads them.
class PrivateSettings : public testing::Environment {
 public:
  void SetUp() override {
    m_folder = std::make_unique<testsupport::TempFolder>("net-link-test");
    ASSERT_TRUE(m_folder->Made());
    ::setenv("XDG_CONFIG_HOME", m_folder->path().c_str(), 1);
  }
  void TearDown() override { m_folder.reset(); }

 private:
  std::unique_ptr<testsupport::TempFolder> m_folder;
};

[[maybe_unused]] testing::Environment* const privateSettings =
    testing::AddGlobalTestEnvironment(new PrivateSettings);

// The main frame's part, recorded: every text handed to AppendNetText, and a real pane
// (capped as the frame's is) while one exists.
class RecordingHost : public NetPaneHost {
 public:
  RecordingHost() : m_frame(new wxFrame(nullptr, wxID_ANY, "net pane host")) {}
  ~RecordingHost() override { delete m_frame; }

  void AppendNetText(const wxString& text) override {
    const std::string bytes = text.utf8_string();
    m_appendedBytes += bytes.size();
    if (m_keepTexts) m_appended.push_back(bytes);
    if (onAppend) onAppend(bytes);
    if (m_pane != nullptr) AppendToNetPane(*m_pane, text);
  }
  bool HasNetPane() const override { return m_pane != nullptr; }
  void CreateNetPane() override { m_pane = MakeNetPane(m_frame); }
  void DestroyNetPane() override {
    m_pane->Destroy();
    m_pane = nullptr;
  }
  void Relayout() override { ++m_relayouts; }

  const std::vector<std::string>& Appended() const { return m_appended; }
  // The texts appended after the first `skipped`, together.
  std::string TextSince(std::size_t skipped) const {
    std::string text;
    for (std::size_t i = skipped; i < m_appended.size(); ++i) text += m_appended[i];
    return text;
  }
  std::size_t AppendedBytes() const { return m_appendedBytes; }
  wxTextCtrl* Pane() const { return m_pane; }
  int Relayouts() const { return m_relayouts; }
  // For a flood: count the bytes, keep no copy.
  void KeepTexts(bool keep) { m_keepTexts = keep; }

  std::function<void(const std::string&)> onAppend;

 private:
  wxFrame* m_frame;
  wxTextCtrl* m_pane = nullptr;
  std::vector<std::string> m_appended;
  std::size_t m_appendedBytes = 0;
  bool m_keepTexts = true;
  int m_relayouts = 0;
};

std::size_t count(const std::vector<std::string>& texts, std::string_view text) {
  return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), text));
}

// What the worker does on each tick, counted from its hooks.
struct TickCounters {
  std::atomic<int> validChecks{0};
  std::atomic<int> picks{0};
  std::atomic<int> scans{0};

  LinkWorkerHooks Hooks() {
    return {[this] {
              ++validChecks;
              return picks.load() >= 3;  // a window is found by the third pick
            },
            [this] { ++picks; }, [this] { ++scans; }};
  }
};

class NetLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    common::Settings& settings = common::GetSettings();
    settings.WriteInt(kNetWindowKey, 1);
    settings.WriteString(kStatsHostKey, "localhost");
    settings.WriteString(kStatsLoginKey, kDefaultStatsLogin);
    guitest::TakeLoggedProblems();
  }
  void TearDown() override {
    // The link goes first: its destructor ends the worker, which uses the tick counters.
    delete m_link;
    m_link = nullptr;
    m_host.onAppend = nullptr;
    EXPECT_EQ(guitest::TakeLoggedProblems(), std::vector<std::string>{});
  }

  // A link to `port` (the "StatsPort" setting), not started. Its worker ticks every `tick`:
  // by default never in a test.
  NetLink& MakeLink(unsigned short port, LinkWorkerHooks hooks = {},
                    std::chrono::milliseconds tick = 1h, LinkTestOverrides overrides = {}) {
    common::GetSettings().WriteInt(kStatsPortKey, port);
    overrides.tick = tick;
    m_link = new NetLink(m_host, std::move(hooks), std::move(overrides));
    return *m_link;
  }

  std::vector<std::string> DebugLines() {
    std::lock_guard lock(m_debugMutex);
    return m_debugLines;
  }
  std::size_t DebugCount(std::string_view line) { return count(DebugLines(), line); }

  RecordingHost m_host;
  TickCounters m_ticks;
  NetLink* m_link = nullptr;
  std::mutex m_debugMutex;
  std::vector<std::string> m_debugLines;
  platform::DebugCapture m_capture{[this](std::string_view line) {
    std::lock_guard lock(m_debugMutex);
    m_debugLines.emplace_back(line);
  }};
};

// Lines of connection `id` as the server logged them.
std::vector<std::string> serverLines(ServerProcess& server, unsigned long id) {
  std::vector<std::string> lines;
  for (const LogRecord& record : server.RecordsOf("line", id)) lines.push_back(record.field);
  return lines;
}

// The login comes first on the wire, from the setting; text sent before the connection is
// dropped; what the server answers reaches the pane.
TEST_F(NetLinkTest, LogsInFirstAndShowsWhatTheServerAnswers) {
  for (const std::string login : {kDefaultStatsLogin, "analyst s3cret"}) {
    SCOPED_TRACE(login);
    common::GetSettings().WriteString(kStatsLoginKey, login);
    ServerProcess server({"--login", login});
    ASSERT_TRUE(server.Started());
    delete m_link;
    m_host.onAppend = nullptr;
    NetLink& link = MakeLink(server.Port());
    const std::size_t appendedBefore = m_host.Appended().size();
    const std::size_t connectionLines = DebugCount("OnSocketEvent: wxSOCKET_CONNECTION\n");

    link.Send("sent before the connection\r\n");
    link.Start();
    ASSERT_TRUE(guitest::PumpUntil([&] {
      return link.IsConnected() &&
             m_host.TextSince(appendedBefore).find(kWelcome) != std::string::npos;
    }));
    link.Send("\r\nDealer: Hole Cards: Ah Kd\r\n");
    const std::string advice = "Advice: AK, group 2: raise.\r\n";
    ASSERT_TRUE(guitest::PumpUntil(
        [&] { return m_host.TextSince(appendedBefore).find(advice) != std::string::npos; }));

    const std::vector<std::string> appended(m_host.Appended().begin() + appendedBefore,
                                            m_host.Appended().end());
    ASSERT_FALSE(appended.empty());
    EXPECT_EQ(appended.front(), kConnected);
    std::string replies;
    for (std::size_t i = 1; i < appended.size(); ++i) replies += appended[i];
    EXPECT_EQ(replies, std::string(kWelcome) + advice);
    EXPECT_EQ(server.Received(1), login + "\r\n\r\nDealer: Hole Cards: Ah Kd\r\n");
    EXPECT_EQ(server.RecordsOf("login", 1).at(0).field, "ok");
    EXPECT_EQ(DebugCount("OnSocketEvent: wxSOCKET_CONNECTION\n"), connectionLines + 1);
    EXPECT_GE(DebugCount("OnSocketEvent: wxSOCKET_INPUT\n"), 1u);
  }
}

// The port comes from the "StatsPort" setting: a value in 1..65535 as it is, anything else
// means the default.
TEST_F(NetLinkTest, StatsPortOutsideItsRangeMeansTheDefault) {
  struct Case {
    const char* stored;
    unsigned short port;
  };
  const Case cases[] = {{"1", 1},       {"65535", 65535}, {"18529", 18529},
                        {"0", 18528},   {"65536", 18528}, {"-80", 18528},
                        {"80x", 18528}, {"port", 18528},  {"", 18528}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    common::GetSettings().WriteString(kStatsPortKey, c.stored);
    EXPECT_EQ(ReadStatsPort(), c.port);
  }
}

// A host name lookup under the test's control: every lookup waits until the test releases
// them, then answers 127.0.0.1. The lookup threads share its state, so they may outlive it.
class HeldResolver {
 public:
  ~HeldResolver() { Release(); }

  HostResolver Resolver() const {
    return [state = m_state](const std::string& host) {
      std::unique_lock lock(state->mutex);
      state->asked.push_back(host);
      state->changed.wait(lock, [&] { return state->released; });
      return std::string("127.0.0.1");
    };
  }
  void Release() {
    {
      std::lock_guard lock(m_state->mutex);
      m_state->released = true;
    }
    m_state->changed.notify_all();
  }
  std::vector<std::string> Asked() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->asked;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::string> asked;
  };
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

// A resolver that takes its time never holds up the GUI thread: neither the start nor the
// advice toggle waits for it, turning the link off and on again asks no second lookup, and
// the connection is made once the address comes.
TEST_F(NetLinkTest, SlowLookupLeavesTheGuiResponsiveAndConnectsOnceItEnds) {
  ServerProcess server;
  ASSERT_TRUE(server.Started());
  HeldResolver resolver;
  NetLink& link = MakeLink(server.Port(), {}, 1h, {.resolveHost = resolver.Resolver()});
  link.Start();
  ASSERT_TRUE(guitest::PumpUntil([&] { return resolver.Asked().size() == 1; }));
  EXPECT_EQ(resolver.Asked().front(), "localhost");

  int timerTicks = 0;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { ++timerTicks; });
  timer.Start(10);
  link.OnToggleAdvice();  // off
  link.OnToggleAdvice();  // and on again while the first lookup still waits
  const bool responsive = guitest::PumpUntil([&] { return timerTicks >= 20; }, 5s);
  timer.Stop();
  EXPECT_TRUE(responsive) << timerTicks << " timer ticks";
  EXPECT_FALSE(link.IsConnected());
  EXPECT_EQ(resolver.Asked().size(), 1u) << "the lookup under way serves the new attempt";

  resolver.Release();
  ASSERT_TRUE(guitest::PumpUntil(
      [&] { return link.IsConnected() && server.RecordsOf("login", 1).size() == 1; }));
  EXPECT_EQ(server.RecordsOf("accept").size(), 1u);
  EXPECT_EQ(server.Received(1), "BAWLU yfh\r\n");
}

// An address that comes after the link was turned off, after its host changed or after the
// link itself ended is dropped, and nothing waited for it meanwhile.
TEST_F(NetLinkTest, AddressThatComesTooLateIsDropped) {
  ServerProcess server;
  ASSERT_TRUE(server.Started());
  const std::string tooLate =
      "NetLink: the address of localhost came after the link was turned off or its host changed\n";
  struct Case {
    const char* what;
    std::function<void(NetLink*&)> meanwhile;
    std::string dropped;  // the debug line that says so
  };
  const Case cases[] = {
      {"turned off", [](NetLink*& link) { link->OnToggleAdvice(); }, tooLate},
      {"host changed",
       [](NetLink*&) { common::GetSettings().WriteString(kStatsHostKey, "127.0.0.1"); }, tooLate},
      {"link ended",
       [](NetLink*& link) {
         delete link;
         link = nullptr;
       },
       "NetLink: the address of localhost came after the link ended\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common::Settings& settings = common::GetSettings();
    settings.WriteInt(kNetWindowKey, 1);
    settings.WriteString(kStatsHostKey, "localhost");
    delete m_link;
    m_link = nullptr;
    HeldResolver resolver;
    MakeLink(server.Port(), {}, 1h, {.resolveHost = resolver.Resolver()}).Start();
    ASSERT_TRUE(guitest::PumpUntil([&] { return resolver.Asked().size() == 1; }));

    const auto before = std::chrono::steady_clock::now();
    c.meanwhile(m_link);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 500ms);
    const std::size_t droppedBefore = DebugCount(c.dropped);
    resolver.Release();
    ASSERT_TRUE(guitest::PumpUntil([&] { return DebugCount(c.dropped) == droppedBefore + 1; }));
    if (m_link != nullptr) {
      EXPECT_FALSE(m_link->IsConnected());
    }
  }
  EXPECT_TRUE(server.RecordsOf("accept").empty());
}

// A peer under the test's control: accepts one connection on a free port, collects what the
// link writes on a thread of its own, and sends what the test gives it.
class ScriptedPeer {
 public:
  ScriptedPeer() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 1) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_stopPipe, O_CLOEXEC) != 0) {
      return;
    }
    m_port = ntohs(address.sin_port);
    m_reader = std::thread([this] { Serve(); });
  }
  ~ScriptedPeer() {
    if (m_reader.joinable()) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t ignored = ::write(m_stopPipe[1], &byte, 1);
      m_reader.join();
    }
    if (m_fd.load() >= 0) ::close(m_fd.load());
    ::close(m_listenFd);
    for (const int fd : m_stopPipe) {
      if (fd >= 0) ::close(fd);
    }
  }
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  unsigned short Port() const { return m_port; }
  bool Accepted() const { return m_fd.load() >= 0; }
  bool Send(std::string_view bytes) {
    return ::send(m_fd.load(), bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
           static_cast<ssize_t>(bytes.size());
  }
  // Ends the connection as a server that goes away does.
  void Close() { ::shutdown(m_fd.load(), SHUT_RDWR); }
  std::string Received() {
    std::lock_guard lock(m_mutex);
    return m_received;
  }

 private:
  void Serve() {
    pollfd polled[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
    if (::poll(polled, 2, -1) <= 0 || polled[1].revents != 0) return;
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    m_fd.store(fd);
    polled[0].fd = fd;
    while (::poll(polled, 2, -1) > 0 && polled[1].revents == 0) {
      char buffer[4096];
      const ssize_t bytes = ::recv(fd, buffer, sizeof buffer, 0);
      if (bytes <= 0) break;
      std::lock_guard lock(m_mutex);
      m_received.append(buffer, static_cast<std::size_t>(bytes));
    }
  }

  int m_listenFd = -1;
  int m_stopPipe[2] = {-1, -1};
  unsigned short m_port = 0;
  std::atomic<int> m_fd{-1};  // the accepted connection
  std::thread m_reader;
  std::mutex m_mutex;
  std::string m_received;
};

struct ReplyStep {
  const char* what;
  std::string sent;      // in one piece, after the link has read the step before
  std::string appended;  // what the pane gets from it ("" for nothing)
};

// Every read is appended as it came, and only it: a 12-byte reply after a 40-byte one adds
// exactly those 12 bytes; bytes that are not UTF-8 are shown as Latin-1; a character split
// between reads is shown whole; a NUL ends what a read shows.
TEST_F(NetLinkTest, AppendsEachReadExactlyAsText) {
  using namespace std::string_literals;
  ScriptedPeer peer;
  ASSERT_NE(peer.Port(), 0);
  NetLink& link = MakeLink(peer.Port());
  link.Start();
  ASSERT_TRUE(guitest::PumpUntil([&] { return link.IsConnected() && peer.Accepted(); }));
  ASSERT_TRUE(guitest::PumpUntil([&] { return peer.Received() == "BAWLU yfh\r\n"; }));

  const std::vector<ReplyStep> steps = {
      {"40-byte reply", "Advice: AK, group 2: raise. Good luck!\r\n",
       "Advice: AK, group 2: raise. Good luck!\r\n"},
      {"12-byte reply", "Fold 72 now\n", "Fold 72 now\n"},
      {"Latin-1", "caf\xe9 cr\xe8me\n", "caf\xc3\xa9 cr\xc3\xa8me\n"},
      {"first half of a euro sign", "ab\xe2\x82", "ab"},
      {"its last byte, then half a card", "\xac and \xf0\x9f", "\xe2\x82\xac and "},
      {"the card's other half", "\x82\xa1!\n", "\xf0\x9f\x82\xa1!\n"},
      {"NUL", "xy\0hidden"s, "xy"},
      {"an unfinished character", "\xc3", ""},
  };
  ASSERT_EQ(steps[0].sent.size(), 40u);
  ASSERT_EQ(steps[1].sent.size(), 12u);
  for (const ReplyStep& step : steps) {
    SCOPED_TRACE(step.what);
    const std::size_t appendedBefore = m_host.Appended().size();
    const std::size_t readsBefore = DebugCount("OnSocketEvent: wxSOCKET_INPUT\n");
    ASSERT_TRUE(peer.Send(step.sent));
    ASSERT_TRUE(guitest::PumpUntil([&] {
      return DebugCount("OnSocketEvent: wxSOCKET_INPUT\n") > readsBefore &&
             (step.appended.empty() || m_host.Appended().size() > appendedBefore);
    }));
    const std::vector<std::string> added(m_host.Appended().begin() + appendedBefore,
                                         m_host.Appended().end());
    if (step.appended.empty()) {
      EXPECT_TRUE(added.empty());
    } else {
      EXPECT_EQ(added, std::vector<std::string>{step.appended});
    }
  }

  // The server goes: the unfinished character is shown as Latin-1, then the failure.
  const std::size_t appendedBefore = m_host.Appended().size();
  peer.Close();
  ASSERT_TRUE(guitest::PumpUntil([&] { return !link.IsConnected(); }));
  const std::vector<std::string> added(m_host.Appended().begin() + appendedBefore,
                                       m_host.Appended().end());
  EXPECT_EQ(added, (std::vector<std::string>{"\xc3\x83", kFailed}));
  EXPECT_EQ(DebugCount("OnSocketEvent: wxSOCKET_LOST\n"), 1u);
}

// With the server down, every attempt is reported; the worker tries again on the ticks 0,
// 30, 60, ... and in between leaves the link alone. The ticks themselves pick a window until
// one is watched, and scan once each.
TEST_F(NetLinkTest, ServerDownIsReportedAndRetriedEveryThirtiethTick) {
  const unsigned short port = testsupport::UnusedPort();
  ASSERT_NE(port, 0);
  std::vector<int> failedAtScan;  // the scans made when each failure was shown
  m_host.onAppend = [&](const std::string& text) {
    if (text == kFailed) failedAtScan.push_back(m_ticks.scans.load());
  };
  NetLink& link = MakeLink(port, m_ticks.Hooks(), 20ms);
  link.Start();
  ASSERT_TRUE(guitest::PumpUntil([&] { return failedAtScan.size() >= 4; }, 30s));
  m_link = nullptr;
  delete &link;  // ends the worker: the counters below are final

  // Start's attempt before any tick; tick n's attempt comes after its scan (n + 1 scans).
  ASSERT_EQ(failedAtScan.size(), 4u);
  EXPECT_EQ(failedAtScan[0], 0);
  EXPECT_GE(failedAtScan[1], 1);
  EXPECT_LT(failedAtScan[1], 31);
  EXPECT_GE(failedAtScan[2], 31);
  EXPECT_LT(failedAtScan[2], 61);
  EXPECT_GE(failedAtScan[3], 61);
  EXPECT_EQ(count(m_host.Appended(), kFailed), 4u);
  EXPECT_EQ(m_host.Appended().size(), 4u) << "nothing but the failures";
  EXPECT_EQ(m_ticks.picks.load(), 3);
  EXPECT_EQ(m_ticks.validChecks.load(), m_ticks.scans.load());
}

// A connection the server drops is reported like a failure and made again on the next
// 30th tick, with the login first each time.
TEST_F(NetLinkTest, DroppedConnectionIsMadeAgainOnTheThirtiethTick) {
  ServerProcess server({"--drop-after-login"});
  ASSERT_TRUE(server.Started());
  std::vector<int> connectedAtScan;
  m_host.onAppend = [&](const std::string& text) {
    if (text == kConnected) connectedAtScan.push_back(m_ticks.scans.load());
  };
  NetLink& link = MakeLink(server.Port(), m_ticks.Hooks(), 20ms);
  link.Start();
  ASSERT_TRUE(guitest::PumpUntil([&] { return count(m_host.Appended(), kFailed) >= 3; }, 30s));
  m_link = nullptr;
  delete &link;

  EXPECT_EQ(m_host.Appended(), (std::vector<std::string>{kConnected, kFailed, kConnected, kFailed,
                                                         kConnected, kFailed}));
  ASSERT_EQ(connectedAtScan.size(), 3u);
  EXPECT_LT(connectedAtScan[1], 31);
  EXPECT_GE(connectedAtScan[2], 31);
  for (unsigned long id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(server.Received(id), "BAWLU yfh\r\n");
    EXPECT_EQ(server.RecordsOf("close", id).at(0).field, "drop-login");
  }
}

// With "NetWindow" 0 nothing connects, neither at the start nor on the worker's checks, and
// there is no pane. Turning advice on makes the pane, stores 1 and connects; turning it off
// closes the connection (no lost notification), removes the pane, stores 0, and nothing
// connects again.
TEST_F(NetLinkTest, AdviceOffMeansNoConnectionAndTheToggleTurnsItOnAndOff) {
  common::Settings& settings = common::GetSettings();
  settings.WriteInt(kNetWindowKey, 0);
  ServerProcess server;
  ASSERT_TRUE(server.Started());
  NetLink& link = MakeLink(server.Port(), m_ticks.Hooks(), 5ms);
  link.Start();
  ASSERT_TRUE(guitest::PumpUntil([&] { return m_ticks.scans.load() >= 35; }));
  EXPECT_TRUE(server.RecordsOf("accept").empty());
  EXPECT_FALSE(m_host.HasNetPane());
  EXPECT_TRUE(m_host.Appended().empty());
  EXPECT_EQ(m_host.Relayouts(), 0);

  link.OnToggleAdvice();
  EXPECT_TRUE(m_host.HasNetPane());
  EXPECT_EQ(m_host.Pane()->GetName(), "text");
  EXPECT_TRUE(m_host.Pane()->IsMultiLine());
  EXPECT_EQ(settings.ReadInt(kNetWindowKey, -1), 1);
  EXPECT_EQ(m_host.Relayouts(), 1);
  ASSERT_TRUE(guitest::PumpUntil(
      [&] { return link.IsConnected() && server.RecordsOf("login", 1).size() == 1; }));
  ASSERT_TRUE(guitest::PumpUntil([&] { return m_host.Pane()->GetValue().Contains("Welcome"); }));
  EXPECT_TRUE(m_host.Pane()->GetValue().StartsWith(kConnected));

  link.OnToggleAdvice();
  EXPECT_FALSE(m_host.HasNetPane());
  EXPECT_EQ(settings.ReadInt(kNetWindowKey, -1), 0);
  EXPECT_EQ(m_host.Relayouts(), 2);
  EXPECT_FALSE(link.IsConnected());
  link.Send("sent after the link was turned off\r\n");
  ASSERT_TRUE(guitest::PumpUntil([&] { return !server.RecordsOf("close", 1).empty(); }));
  const int scansAtOff = m_ticks.scans.load();
  ASSERT_TRUE(guitest::PumpUntil([&] { return m_ticks.scans.load() >= scansAtOff + 35; }));
  EXPECT_EQ(server.RecordsOf("accept").size(), 1u);
  EXPECT_EQ(server.RecordsOf("close", 1).at(0).field, "peer");
  EXPECT_EQ(server.Received(1), "BAWLU yfh\r\n");
  EXPECT_EQ(DebugCount("OnSocketEvent: wxSOCKET_LOST\n"), 0u);
}

// The chat reader and the canvas send from different threads: the server must see every
// text whole, in each sender's order. The server reads nothing until both senders are done,
// so most of the texts wait in the link's backlog; some are pieces of a thousand lines (about
// 120 KB), more than the socket takes at once. A text that would take the backlog past its
// limit is dropped whole.
TEST_F(NetLinkTest, TextsFromTwoThreadsAreNeverInterleaved) {
  // Small socket buffers on both sides: the kernel holds some 100 KB, not megabytes.
  ServerProcess server({"--stall-after-login", "--recv-buffer", "16384"});
  ASSERT_TRUE(server.Started());
  LinkTestOverrides smallBuffer;
  smallBuffer.sendBufferBytes = 16384;
  NetLink& link = MakeLink(server.Port(), {}, 1h, smallBuffer);
  link.Start();
  ASSERT_TRUE(guitest::PumpUntil([&] { return link.IsConnected(); }));

  constexpr int kLines = 10000;
  constexpr int kPieceFrom = 4000;  // lines from here on go in pieces of a thousand
  const auto lineText = [](char sender, int number) {
    char head[32];
    std::snprintf(head, sizeof head, "chat %c %05d ", sender, number);
    const std::size_t padding = number >= kPieceFrom ? 100 : static_cast<std::size_t>(number % 61);
    return head + std::string(padding, sender == 'A' ? 'a' : 'b') + "\r\n";
  };
  const auto sender = [&](char name) {
    for (int number = 0; number < kPieceFrom; ++number) link.Send(lineText(name, number));
    for (int first = kPieceFrom; first < kLines; first += 1000) {
      std::string piece;
      for (int number = first; number < first + 1000; ++number) piece += lineText(name, number);
      link.Send(piece);
    }
  };
  std::thread a(sender, 'A');
  std::thread b(sender, 'B');
  a.join();
  b.join();
  // Queued after every text of the senders: once it has run, all of them are written or
  // waiting in the backlog. Then one text too many for the backlog.
  bool queuedTextsHandled = false;
  link.CallAfter([&] { queuedTextsHandled = true; });
  ASSERT_TRUE(guitest::PumpUntil([&] { return queuedTextsHandled; }));
  link.Send(std::string(kMaxBacklogBytes, 'x') + "\r\n");
  ASSERT_TRUE(guitest::PumpUntil(
      [&] { return DebugCount("Send: the server is not reading, 4194306 bytes dropped\n") == 1; }));

  server.Resume();
  const bool allArrived = guitest::PumpUntil(
      [&] { return server.RecordsOf("line", 1).size() >= static_cast<std::size_t>(2 * kLines); },
      120s);
  ASSERT_TRUE(allArrived) << server.RecordsOf("line", 1).size() << " lines arrived";

  int next[2] = {0, 0};
  for (const std::string& line : serverLines(server, 1)) {
    const char name = line.size() > 5 ? line[5] : '?';
    ASSERT_TRUE(name == 'A' || name == 'B') << line.substr(0, 40);
    int& expected = next[name - 'A'];
    std::string whole = lineText(name, expected);
    whole.resize(whole.size() - 2);
    ASSERT_EQ(line, whole) << "after line " << expected - 1 << " of " << name;
    ++expected;
  }
  EXPECT_EQ(next[0], kLines);
  EXPECT_EQ(next[1], kLines);
  EXPECT_EQ(server.Received(1).substr(0, 11), "BAWLU yfh\r\n");
}

// A server that never stops talking: the event loop still runs timers and other threads'
// sends, and the pane keeps no more than its cap.
TEST_F(NetLinkTest, ReplyFloodLeavesTheGuiResponsiveAndThePaneCapped) {
  ServerProcess server({"--flood", "4000000000"});
  ASSERT_TRUE(server.Started());
  m_host.KeepTexts(false);
  m_host.CreateNetPane();
  NetLink& link = MakeLink(server.Port());
  link.Start();
  ASSERT_TRUE(guitest::PumpUntil([&] { return m_host.AppendedBytes() > 1000000; }));

  int timerTicks = 0;
  auto lastTick = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longestGap{};
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    const auto now = std::chrono::steady_clock::now();
    if (timerTicks > 0) longestGap = std::max(longestGap, now - lastTick);
    lastTick = now;
    ++timerTicks;
  });
  const std::size_t bytesAtStart = m_host.AppendedBytes();
  const auto start = std::chrono::steady_clock::now();
  lastTick = start;
  timer.Start(20);
  std::thread([&] { link.Send("sent during the flood\r\n"); }).join();
  const bool responsive =
      guitest::PumpUntil([&] { return timerTicks >= 50 && !server.RecordsOf("line", 1).empty(); });
  timer.Stop();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t floodBytes = m_host.AppendedBytes() - bytesAtStart;
  std::printf(
      "flood: %.1f MB in %.2f s (%.1f MB/s), %d timer ticks of 20 ms, longest gap %lld ms\n",
      floodBytes / 1e6, seconds, floodBytes / 1e6 / seconds, timerTicks,
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(longestGap).count()));
  ASSERT_TRUE(responsive) << timerTicks << " timer ticks";
  EXPECT_EQ(serverLines(server, 1), std::vector<std::string>{"sent during the flood"});
  EXPECT_GT(floodBytes, 0u) << "the flood went on meanwhile";
  EXPECT_TRUE(server.RecordsOf("close", 1).empty()) << "still flooding";
  EXPECT_LE(m_host.Pane()->GetLastPosition(), kNetPaneMaxChars);
  EXPECT_GT(m_host.Pane()->GetLastPosition(), kNetPaneMaxChars / 2);
  // The oldest text went by whole lines.
  EXPECT_TRUE(m_host.Pane()->GetValue().StartsWith("Flood "));
}

}  // namespace
}  // namespace net
