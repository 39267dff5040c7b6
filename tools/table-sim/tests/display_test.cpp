// table-sim on a real X server (run under scripts/run-under-xvfb, once more with
// scripts/run-with-openbox): the test finds the window by its title with its own Xlib
// connection, follows the chat property as it grows, and compares the screen's pixels at the
// scanner's rectangles with the layout's picture of what the program reports it shows.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rgb_image.h"
#include "tools/table-sim/player.h"
#include "tools/table-sim/scenario.h"
#include "tools/table-sim/table_layout.h"
#include "tools/table-sim/tests/report_events.h"
#include "watch/card_scan.h"

extern char** environ;

namespace tablesim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 10;
constexpr auto kTimeout = std::chrono::seconds(15);

// The scanner's rectangles, outer-window coordinates: seats 1 to 10, then the board.
std::vector<watch::Region> scannedRegions() {
  std::vector<watch::Region> regions(watch::seatHoleRegions.begin(), watch::seatHoleRegions.end());
  regions.push_back(watch::boardRegion);
  return regions;
}

bool waitUntil(const std::function<bool()>& done, Clock::duration timeout = kTimeout) {
  const auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > end) return false;
    poll(nullptr, 0, kPollMs);
  }
  return true;
}

// A child process whose standard output the test reads; SIGKILLed at the end of the test if
// it is still running.
class Process {
 public:
  bool Start(std::vector<std::string> argv) {
    int out[2] = {-1, -1};
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int rc = posix_spawn(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    m_out = out[0];
    fcntl(m_out, F_SETFL, fcntl(m_out, F_GETFL) | O_NONBLOCK);
    if (rc != 0) m_pid = -1;
    return rc == 0;
  }

  ~Process() {
    if (m_pid > 0 && !m_status) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_out >= 0) close(m_out);
  }

  // Reads what the child has written; returns the complete lines received so far, in total.
  const std::vector<std::string>& ReadOutput() {
    char buffer[4096];
    while (m_out >= 0) {
      const ssize_t n = read(m_out, buffer, sizeof buffer);
      if (n <= 0) break;
      m_partial.append(buffer, static_cast<std::size_t>(n));
    }
    for (std::size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
      m_lines.push_back(m_partial.substr(0, end));
      m_partial.erase(0, end + 1);
    }
    return m_lines;
  }

  // The exit status once the child has ended, else nothing.
  std::optional<int> ExitStatus() {
    if (m_status || m_pid <= 0) return m_status;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
    return m_status;
  }

  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  std::string m_partial;
  std::vector<std::string> m_lines;
  std::optional<int> m_status;
};

// The test's own connection to the display.
class XClient {
 public:
  XClient() : m_display(XOpenDisplay(nullptr)) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~XClient() {
    if (m_display != nullptr) XCloseDisplay(m_display);
  }
  Display* display() const { return m_display; }
  Window root() const { return DefaultRootWindow(m_display); }
  Atom atom(const char* name) const { return XInternAtom(m_display, name, False); }

  // A property's bytes (format 8) or 32-bit values (as longs, format 32); nothing if absent.
  std::optional<std::vector<unsigned char>> Property8(Window w, Atom property, Atom type) const {
    std::vector<unsigned char> bytes;
    long offset = 0;
    while (true) {
      Atom actual = 0;
      int format = 0;
      unsigned long count = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(m_display, w, property, offset, 65536, False, type, &actual, &format,
                             &count, &after, &data) != Success ||
          actual != type || format != 8) {
        if (data != nullptr) XFree(data);
        return std::nullopt;
      }
      bytes.insert(bytes.end(), data, data + count);
      XFree(data);
      if (after == 0) return bytes;
      offset += static_cast<long>(count / 4);  // offsets count 4-byte units
    }
  }
  std::vector<long> Property32(Window w, Atom property, Atom type) const {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(m_display, w, property, 0, 1024, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        actual == type && format == 32) {
      const auto* longs = reinterpret_cast<const long*>(data);
      values.assign(longs, longs + count);
    }
    if (data != nullptr) XFree(data);
    return values;
  }

  std::optional<std::string> Text(Window w, const char* property, Atom type) const {
    const auto bytes = Property8(w, atom(property), type);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
  }

  bool WindowManagerRunning() const {
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    const auto wm = Property32(root(), check, XA_WINDOW);
    if (wm.size() != 1) return false;
    const auto self = Property32(static_cast<Window>(wm[0]), check, XA_WINDOW);
    return self.size() == 1 && self[0] == wm[0];
  }

  // The top-level windows as a watcher lists them: the window manager's client list, else
  // the root's mapped children.
  std::vector<Window> TopLevels() const {
    std::vector<Window> windows;
    if (WindowManagerRunning()) {
      for (long w : Property32(root(), atom("_NET_CLIENT_LIST"), XA_WINDOW)) {
        windows.push_back(static_cast<Window>(w));
      }
      return windows;
    }
    for (Window w : Children(root())) {
      XWindowAttributes a{};
      if (XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable) {
        windows.push_back(w);
      }
    }
    return windows;
  }

  std::vector<Window> Children(Window w) const {
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (XQueryTree(m_display, w, &rootReturn, &parent, &children, &count)) {
      out.assign(children, children + count);
      if (children != nullptr) XFree(children);
    }
    return out;
  }

  std::optional<Window> FindByTitle(const std::string& title) const {
    for (Window w : TopLevels()) {
      if (Text(w, "_NET_WM_NAME", atom("UTF8_STRING")) == title) return w;
    }
    return std::nullopt;
  }

  std::optional<Window> FindChildOfClass(Window w, const std::string& name) const {
    for (Window child : Children(w)) {
      XClassHint hint{};
      if (!XGetClassHint(m_display, child, &hint)) continue;
      const bool match = std::string(hint.res_name) == name && std::string(hint.res_class) == name;
      XFree(hint.res_name);
      XFree(hint.res_class);
      if (match) return child;
    }
    return std::nullopt;
  }

  // The outer top-left corner: the client origin less the frame's left and top.
  Point OuterPosition(Window w) const {
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, w, root(), 0, 0, &x, &y, &child);
    const auto extents = Property32(w, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
    if (extents.size() == 4) {
      x -= static_cast<int>(extents[0]);
      y -= static_cast<int>(extents[2]);
    }
    return {x, y};
  }

  platform::RgbImage Capture(int x, int y, int width, int height) const {
    XImage* image = XGetImage(m_display, root(), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    platform::RgbImage out(width, height);
    if (image == nullptr) return {};
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      int shift = 0;
      while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
      }
      return static_cast<std::uint8_t>(((pixel >> shift) & mask) * 255 / mask);
    };
    for (int py = 0; py < height; ++py) {
      for (int px = 0; px < width; ++px) {
        const unsigned long pixel = XGetPixel(image, px, py);
        std::uint8_t* rgb = out.at(px, py);
        rgb[0] = channel(pixel, image->red_mask);
        rgb[1] = channel(pixel, image->green_mask);
        rgb[2] = channel(pixel, image->blue_mask);
      }
    }
    XDestroyImage(image);
    return out;
  }

 private:
  Display* m_display;
};

// One connection for the whole program: while it is open the server always has a client, so
// it never resets between two tests (Xvfb resets when its last client leaves, and refuses
// connections meanwhile).
XClient& sharedClient() {
  static XClient client;
  return client;
}

// FOLDWATCH_EXPECT_WM=1: the test runs under a window manager (ctest sets it).
bool expectingWindowManager() {
  const char* value = std::getenv("FOLDWATCH_EXPECT_WM");
  return value != nullptr && std::string(value) == "1";
}

class TableSimDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(m_x.display(), nullptr) << "no X display: run under scripts/run-under-xvfb";
    ASSERT_EQ(m_x.WindowManagerRunning(), m_managed)
        << "FOLDWATCH_EXPECT_WM does not match the display";
  }

  // Starts table-sim with the common options and `more`, and waits for its ready line.
  bool StartSim(Process& sim, std::vector<std::string> more) {
    std::vector<std::string> argv = {TABLE_SIM_PROGRAM, "--title",  m_title,           "--position",
                                     "500,120",         "--report", "--exit-after-ms", "60000"};
    argv.insert(argv.end(), more.begin(), more.end());
    if (!sim.Start(argv)) return false;
    const auto isReady = [&] {
      const auto& lines = sim.ReadOutput();
      return !lines.empty() && lines.front().find(" ready ") != std::string::npos;
    };
    return waitUntil([&] { return isReady() || sim.ExitStatus().has_value(); }) && isReady();
  }

  XClient& m_x = sharedClient();
  const bool m_managed = expectingWindowManager();
  const std::string m_title =
      std::string("Table 77 - Hold'em - ") + (m_managed ? "openbox" : "bare");
};

// Every rectangle of the scanner as the screen shows it, against the layout's picture of
// `deal`; an empty string when all agree.
std::string compareRegions(const XClient& x, Point outer, const Deal& deal) {
  std::string mismatches;
  for (const watch::Region& r : scannedRegions()) {
    const auto screen = x.Capture(outer.x + r.x1, outer.y + r.y1, r.x2 - r.x1, r.y2 - r.y1);
    const auto expected = renderRegion(deal, r.x1, r.y1, r.x2, r.y2);
    if (screen.pixels == expected.pixels) continue;
    int differing = 0;
    for (std::size_t i = 0; i < screen.pixels.size() && i < expected.pixels.size(); i += 3) {
      differing += std::memcmp(&screen.pixels[i], &expected.pixels[i], 3) != 0;
    }
    mismatches += "rectangle (" + std::to_string(r.x1) + ", " + std::to_string(r.y1) +
                  "): " + std::to_string(differing) + " pixels differ; ";
  }
  return mismatches;
}

TEST_F(TableSimDisplayTest, ChatGrowsLineByLineAndCardsShowAtTheScannedPlaces) {
  const std::string scenario = kTwoGamesScenario;
  const auto parsed = parseScenario(scenario);
  ASSERT_EQ(parsed.error, "");
  const std::vector<std::string> lines = chatLines(parsed.steps);
  const std::size_t flopLine = indexOfLine(lines, "Dealer: ** Dealing Flop");
  const std::size_t secondGameLine = indexOfLine(lines, "Dealer: Game #102");

  const auto file = std::filesystem::temp_directory_path() /
                    ("table-sim-test-" + std::to_string(getpid()) + ".txt");
  std::ofstream(file) << scenario;
  Process sim;
  ASSERT_TRUE(StartSim(sim, {"--scenario", file.string(), "--line-interval-ms", "60"}));
  std::filesystem::remove(file);
  const auto ready = parseReport(sim.ReadOutput()).front();
  ASSERT_EQ(ready.what, "ready");

  // Found by its title, as a watcher finds it, and its chat control by class.
  std::optional<Window> window;
  ASSERT_TRUE(waitUntil([&] { return (window = m_x.FindByTitle(m_title)).has_value(); }));
  char id[32];
  std::snprintf(id, sizeof id, "window=0x%lx", *window);
  EXPECT_NE(ready.rest.find(id), std::string::npos) << ready.rest;
  EXPECT_EQ(m_x.Text(*window, "WM_NAME", XA_STRING), m_title);
  const auto chat = m_x.FindChildOfClass(*window, "RICHEDIT");
  ASSERT_TRUE(chat.has_value());

  // Placed where asked, outer rectangle 800 x 600, whatever the frame.
  const Point outer = m_x.OuterPosition(*window);
  EXPECT_EQ(outer, (Point{500, 120}));
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(m_x.display(), *window, &attributes));
  const auto extents = m_x.Property32(*window, m_x.atom("_NET_FRAME_EXTENTS"), XA_CARDINAL);
  if (m_managed) {
    ASSERT_EQ(extents.size(), 4u);
    EXPECT_GT(extents[2], 0) << "openbox gives the window a title bar";
    EXPECT_EQ(attributes.width + extents[0] + extents[1], kWindowWidth);
    EXPECT_EQ(attributes.height + extents[2] + extents[3], kWindowHeight);
  } else {
    EXPECT_TRUE(extents.empty());
    EXPECT_EQ(attributes.width, kWindowWidth);
    EXPECT_EQ(attributes.height, kWindowHeight);
  }

  // The chat, read as it grows: always whole lines joined by "\r\n", the last one without its
  // line end, never shrinking.
  std::size_t seen = 0;
  bool checkedFlop = false;
  bool checkedNewGame = false;
  const bool complete = waitUntil([&] {
    const auto text = m_x.Text(*chat, "_RICHEDIT_TEXT", m_x.atom("UTF8_STRING"));
    if (!text) return false;
    std::size_t count = seen;
    while (count <= lines.size() && joinLines(lines, count) != *text) ++count;
    if (count > lines.size()) {
      ADD_FAILURE() << "unexpected chat text after " << seen << " lines: " << *text;
      return true;
    }
    seen = count;
    if (seen == flopLine + 1 && !checkedFlop) {
      // The flop is drawn before its line is written; the next change is 1.5 s away.
      checkedFlop = true;
      const Deal deal = dealOf(parseReport(sim.ReadOutput()));
      EXPECT_EQ(deal.board.size(), 3u);
      EXPECT_EQ(compareRegions(m_x, outer, deal), "") << "at the flop";
    }
    if (seen == secondGameLine + 1 && !checkedNewGame) {
      // The table is bare once the game line can be read, and stays so for 1.5 s.
      checkedNewGame = true;
      EXPECT_EQ(compareRegions(m_x, outer, Deal{}), "") << "at the second game line";
    }
    return seen == lines.size();
  });
  ASSERT_TRUE(complete) << "the chat stopped after " << seen << " of " << lines.size() << " lines";
  EXPECT_TRUE(checkedFlop && checkedNewGame);

  ASSERT_TRUE(waitUntil([&] { return sim.ReadOutput().back().ends_with(" end"); }));
  const auto events = parseReport(sim.ReadOutput());
  const Deal last = dealOf(events);
  EXPECT_TRUE(last.seats[0] && last.seats[9] && last.board.empty());
  EXPECT_EQ(compareRegions(m_x, outer, last), "") << "at the end";

  // The report's chat lines are the chat's lines, and the new-game rule holds on its clock:
  // the table is empty at every game line, and cards come 1.5 s after it at the earliest.
  std::vector<std::string> reported;
  std::vector<Event> sofar;
  std::optional<std::int64_t> gameAt;
  for (const auto& e : events) {
    if (e.what == "chat" && isGameStartLine(e.rest)) {
      EXPECT_TRUE(isEmpty(dealOf(sofar))) << "cards on the table at " << e.rest;
      gameAt = e.ms;
    }
    if ((e.what == "hole" || e.what == "board") && gameAt) {
      EXPECT_GE(e.ms - *gameAt, kCardsAfterGameMs) << e.what << " " << e.rest;
    }
    if (e.what == "chat") reported.push_back(e.rest);
    sofar.push_back(e);
  }
  EXPECT_EQ(reported, lines);

  // Closed by the window manager's close button or a session, as WM_DELETE_WINDOW.
  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = *window;
  close.xclient.message_type = m_x.atom("WM_PROTOCOLS");
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(m_x.atom("WM_DELETE_WINDOW"));
  XSendEvent(m_x.display(), *window, False, NoEventMask, &close);
  XFlush(m_x.display());
  ASSERT_TRUE(waitUntil([&] { return sim.ExitStatus().has_value(); }));
  EXPECT_TRUE(WIFEXITED(*sim.ExitStatus()) && WEXITSTATUS(*sim.ExitStatus()) == 0);
  EXPECT_EQ(sim.ReadOutput().back().substr(sim.ReadOutput().back().find(' ') + 1), "exit closed");
}

TEST_F(TableSimDisplayTest, EndsCleanlyOnSignals) {
  for (const int signal : {SIGTERM, SIGINT}) {
    Process sim;
    ASSERT_TRUE(StartSim(sim, {"--random", "--seed", "9", "--line-interval-ms", "20"}));
    // Mid-play: some chat has been written.
    ASSERT_TRUE(waitUntil([&] { return sim.ReadOutput().size() > 3; }));
    kill(sim.pid(), signal);
    ASSERT_TRUE(waitUntil([&] { return sim.ExitStatus().has_value(); }));
    EXPECT_TRUE(WIFEXITED(*sim.ExitStatus()) && WEXITSTATUS(*sim.ExitStatus()) == 0) << signal;
    EXPECT_TRUE(sim.ReadOutput().back().ends_with(" exit signal")) << sim.ReadOutput().back();
    // Its window is gone with it.
    XSync(m_x.display(), False);
    EXPECT_FALSE(m_x.FindByTitle(m_title).has_value());
  }
}

}  // namespace
}  // namespace tablesim
