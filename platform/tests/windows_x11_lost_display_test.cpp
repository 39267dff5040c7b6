// The X11 backend when its X server goes away and comes back: on a private Xvfb that the test
// starts and stops itself (the backend's connection is one per process, bound to $DISPLAY).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/windows.h"

namespace {

// An Xvfb of our own; `display` is its name once it accepts connections, empty if it failed.
class PrivateServer {
 public:
  // Xvfb picks a free display number (or takes `number`) and writes it to -displayfd once it
  // is ready for clients. -noreset: a server that resets when its last client leaves writes
  // the number again, to a pipe no one reads any more, and ends.
  explicit PrivateServer(const std::string& number = "") {
    int ready[2];
    if (pipe(ready) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      // Should the test die, the server goes with it rather than holding the test's output
      // open.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      if (number.empty()) {
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "320x240x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
      } else {
        execlp("Xvfb", "Xvfb", (":" + number).c_str(), "-displayfd", fd.c_str(), "-noreset",
               "-screen", "0", "320x240x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    close(ready[1]);
    // The number and its line end come in separate writes; the pipe stays open until both
    // are read, or Xvfb's second write fails and the server ends.
    std::string text;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (m_pid > 0 && text.find('\n') == std::string::npos && poll(&wait, 1, 10000) == 1 &&
           read(ready[0], &c, 1) == 1) {
      text += c;
    }
    if (text.find('\n') != std::string::npos) m_number = std::to_string(std::atoi(text.c_str()));
    close(ready[0]);
  }
  ~PrivateServer() { Stop(); }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  const std::string& number() const { return m_number; }
  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
  std::string m_number;
};

// A window on the private server, kept there after its client has disconnected
// (RetainPermanent), so that no connection of the test's own is open when the server goes;
// Xlib would end the process for that one.
Window createWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return None;
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 50, 50, 0, 0, 0);
  XMapWindow(display, window);
  XSetCloseDownMode(display, RetainPermanent);
  XCloseDisplay(display);
  return window;
}

std::optional<platform::WindowHandle> listedHandle(Window window) {
  for (const auto& entry : platform::enumerateTopLevelWindows()) {
    if ((entry.handle & 0xffffffffu) == window) return entry.handle;
  }
  return std::nullopt;
}

// A lost server must not end the process (Xlib's default): every call fails cleanly, and once
// a server is back, the backend connects again, trusting none of the handles it gave out
// before, even where a window of the new server has the same id.
TEST(X11LostDisplay, CallsFailWhileTheServerIsGoneAndWorkOnceItIsBack) {
  auto server = std::make_unique<PrivateServer>();
  ASSERT_FALSE(server->number().empty()) << "Xvfb did not start";
  setenv("DISPLAY", (":" + server->number()).c_str(), 1);

  EXPECT_EQ(platform::captureScreen({0, 0, 10, 10}).width, 10);
  const Window window = createWindow();
  ASSERT_NE(window, None);
  const auto before = listedHandle(window);
  ASSERT_TRUE(before);
  EXPECT_TRUE(platform::isWindow(*before));

  server->Stop();
  for (int call = 0; call < 3; ++call) {
    EXPECT_TRUE(platform::captureScreen({0, 0, 10, 10}).empty());
    EXPECT_TRUE(platform::enumerateTopLevelWindows().empty());
    EXPECT_FALSE(platform::isWindow(*before));
    EXPECT_FALSE(platform::windowRect(*before));
    EXPECT_EQ(platform::controlTextLength(*before), 0u);
  }

  const std::string number = server->number();
  server = std::make_unique<PrivateServer>(number);
  ASSERT_EQ(server->number(), number) << "Xvfb did not start again";
  // The backend tries again at most once a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (platform::captureScreen({0, 0, 10, 10}).empty() &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(platform::captureScreen({0, 0, 10, 10}).width, 10);

  // The clients connect in the same order as before, so the new window gets the old id.
  const Window again = createWindow();
  ASSERT_EQ(again, window);
  const auto after = listedHandle(again);
  ASSERT_TRUE(after);
  EXPECT_NE(*after, *before);
  EXPECT_TRUE(platform::isWindow(*after));
  EXPECT_FALSE(platform::isWindow(*before));
}

}  // namespace
