// table-sim.exe as a watcher on Windows sees it (under Wine inside Xvfb): the test starts the
// program, finds its window by the title, reads the chat control's text from this process with
// the platform layer's Win32 backend (WM_GETTEXTLENGTH, WM_GETTEXT) and compares the screen's
// pixels with the layout's picture of what the program reports it shows.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rgb_image.h"
#include "platform/windows.h"
#include "tools/table-sim/scenario.h"
#include "tools/table-sim/table_layout.h"
#include "tools/table-sim/table_window.h"
#include "tools/table-sim/tests/report_events.h"

namespace tablesim {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Wine starts a program in a second or two; the first one in a fresh prefix takes longer.
constexpr auto kTimeout = 30s;

bool waitUntil(const std::function<bool()>& done, Clock::duration timeout = kTimeout) {
  const auto end = Clock::now() + timeout;
  while (!done()) {
    if (Clock::now() > end) return false;
    Sleep(10);
  }
  return true;
}

HWND toHwnd(platform::WindowHandle handle) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

// table-sim.exe with its standard output on a pipe that the test reads; ended at the end of the
// test if it is still running.
class Process {
 public:
  Process() = default;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  ~Process() {
    if (m_process.hProcess != nullptr) {
      if (!ExitStatus()) {
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 5000);
      }
      CloseHandle(m_process.hProcess);
      CloseHandle(m_process.hThread);
    }
    if (m_out != nullptr) CloseHandle(m_out);
  }

  bool Start(const std::vector<std::string>& arguments) {
    std::string commandLine = quote(TABLE_SIM_PROGRAM);
    for (const std::string& argument : arguments) commandLine += " " + quote(argument);
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&m_out, &write, &inheritable, 0)) return false;
    SetHandleInformation(m_out, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const bool started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &m_process);
    CloseHandle(write);
    if (!started)
      ADD_FAILURE() << "cannot start " << commandLine << " (error " << GetLastError() << ")";
    return started;
  }

  // Reads what the program has written; returns the complete lines received so far, in total,
  // without their "\n".
  const std::vector<std::string>& ReadOutput() {
    DWORD available = 0;
    while (PeekNamedPipe(m_out, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD read = 0;
      if (!ReadFile(m_out, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) ||
          read == 0) {
        break;
      }
      m_partial.append(buffer, read);
    }
    for (std::size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
      m_lines.push_back(m_partial.substr(0, end));
      m_partial.erase(0, end + 1);
    }
    return m_lines;
  }

  // The exit status once the program has ended, else nothing.
  std::optional<DWORD> ExitStatus() const {
    DWORD status = 0;
    if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(m_process.hProcess, &status)) {
      return std::nullopt;
    }
    return status;
  }

  // Waits for the ready line; false when the program ended or timed out first.
  bool WaitForReady() {
    const auto isReady = [&] {
      const auto& lines = ReadOutput();
      return !lines.empty() && lines.front().find(" ready ") != std::string::npos;
    };
    return waitUntil([&] { return isReady() || ExitStatus().has_value(); }) && isReady();
  }

  // Waits for the program's end; its last report line ("T exit REASON") without the time.
  std::string WaitForExit() {
    if (!waitUntil([&] { return ExitStatus().has_value(); })) return "(still running)";
    const auto& lines = ReadOutput();
    if (lines.empty()) return "(no report)";
    return lines.back().substr(lines.back().find(' ') + 1);
  }

 private:
  static std::string quote(const std::string& argument) { return "\"" + argument + "\""; }

  PROCESS_INFORMATION m_process{};
  HANDLE m_out = nullptr;
  std::string m_partial;
  std::vector<std::string> m_lines;
};

// The fields of the ready line: "window=0x... chat=0x... frame=l,r,t,b outer=x,y title=...".
struct Ready {
  platform::WindowHandle window = platform::kNoWindow;
  platform::WindowHandle chat = platform::kNoWindow;
  FrameExtents frame;
  Point outer;
  std::string title;
};

// "0x" and hexadecimal digits, nothing else.
std::optional<std::uint64_t> hexValue(const std::string& text) {
  std::uint64_t value = 0;
  if (!text.starts_with("0x")) return std::nullopt;
  const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Ready> parseReady(const std::string& rest) {
  Ready ready;
  const auto value = [&](const std::string& key) -> std::string {
    const std::size_t at = rest.find(" " + key + "=");
    if (at == std::string::npos && !rest.starts_with(key + "=")) return {};
    const std::size_t start = (at == std::string::npos ? 0 : at + 1) + key.size() + 1;
    return rest.substr(start, key == "title" ? std::string::npos : rest.find(' ', start) - start);
  };
  const auto window = hexValue(value("window"));
  const auto chat = hexValue(value("chat"));
  if (!window || !chat ||
      std::sscanf(value("frame").c_str(), "%d,%d,%d,%d", &ready.frame.left, &ready.frame.right,
                  &ready.frame.top, &ready.frame.bottom) != 4 ||
      std::sscanf(value("outer").c_str(), "%d,%d", &ready.outer.x, &ready.outer.y) != 2) {
    return std::nullopt;
  }
  ready.window = *window;
  ready.chat = *chat;
  ready.title = value("title");
  return ready;
}

class TableSimWin32Test : public testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
    m_scenarioFile =
        std::string(temp) + "table-sim-test-" + std::to_string(GetCurrentProcessId()) + ".txt";
  }
  void TearDown() override { DeleteFileA(m_scenarioFile.c_str()); }

  // Starts table-sim.exe with the common options and `more`, and waits for its ready line.
  bool StartSim(Process& sim, const std::string& scenario, std::vector<std::string> more) {
    std::vector<std::string> arguments = {"--title",  m_title,      "--position",  "500,120",
                                          "--report", "--scenario", m_scenarioFile};
    if (!(std::ofstream(m_scenarioFile, std::ios::binary) << scenario)) return false;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return sim.Start(arguments) && sim.WaitForReady();
  }

  const std::string m_title = "Table 77 - Hold'em - Wine";
  std::string m_scenarioFile;
};

// Each pixel of the client area outside the chat, as the screen shows it, against the layout's
// picture of `deal` at the same place of the outer rectangle; an empty string when all agree.
std::string comparePicture(const Ready& ready, const Deal& deal) {
  const FrameExtents& f = ready.frame;
  const int width = kWindowWidth - f.left - f.right;
  const int height = kWindowHeight - f.top - f.bottom;
  const platform::RgbImage screen =
      platform::captureScreen({ready.outer.x + f.left, ready.outer.y + f.top,
                               ready.outer.x + f.left + width, ready.outer.y + f.top + height});
  if (screen.width != width || screen.height != height) return "the screen could not be read";
  const platform::RgbImage picture = renderTable(deal);
  int differing = 0;
  std::string first;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int px = x + f.left;
      const int py = y + f.top;
      if (px >= kChatLeft && px < kChatRight && py >= kChatTop && py < kChatBottom) continue;
      if (std::memcmp(screen.at(x, y), picture.at(px, py), 3) == 0) continue;
      if (differing++ == 0) {
        const std::uint8_t* s = screen.at(x, y);
        const std::uint8_t* p = picture.at(px, py);
        first = "first at picture (" + std::to_string(px) + ", " + std::to_string(py) +
                "): screen " + std::to_string(s[0]) + "," + std::to_string(s[1]) + "," +
                std::to_string(s[2]) + ", picture " + std::to_string(p[0]) + "," +
                std::to_string(p[1]) + "," + std::to_string(p[2]);
      }
    }
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels differ; " + first;
}

// The picture settles within a moment of the report line (the X server draws it).
std::string settledPicture(const Ready& ready, const Deal& deal) {
  std::string mismatch;
  waitUntil([&] { return (mismatch = comparePicture(ready, deal)).empty(); }, 1s);
  return mismatch;
}

std::string controlText(platform::WindowHandle control) {
  std::vector<char> buffer(platform::controlTextLength(control) + 1);
  const std::size_t copied = platform::controlText(control, buffer.data(), buffer.size());
  return std::string(buffer.data(), copied);
}

TEST_F(TableSimWin32Test, AWatcherFindsTheTableReadsItsChatAndSeesItsCards) {
  const std::string scenario = kTwoGamesScenario;
  const auto parsed = parseScenario(scenario);
  ASSERT_EQ(parsed.error, "");
  const std::vector<std::string> lines = chatLines(parsed.steps);
  const std::size_t flopLine = indexOfLine(lines, "Dealer: ** Dealing Flop");
  const std::size_t secondGameLine = indexOfLine(lines, "Dealer: Game #102");

  Process sim;
  ASSERT_TRUE(StartSim(sim, scenario, {"--line-interval-ms", "60", "--exit-after-ms", "60000"}));
  const Event readyEvent = parseReport(sim.ReadOutput()).front();
  ASSERT_EQ(readyEvent.what, "ready");
  const auto ready = parseReady(readyEvent.rest);
  ASSERT_TRUE(ready) << readyEvent.rest;
  EXPECT_EQ(ready->title, m_title);
  EXPECT_EQ(ready->outer, (Point{500, 120}));

  // Found among the top-level windows by its title, as a watcher finds it.
  std::optional<platform::WindowHandle> found;
  for (const auto& window : platform::enumerateTopLevelWindows()) {
    if (window.title == m_title) found = window.handle;
  }
  ASSERT_TRUE(found) << "no top-level window titled " << m_title;
  EXPECT_EQ(*found, ready->window);

  // The outer rectangle is 800 x 600 where asked; the frame the report gives lies around the
  // client area, with a caption at the top.
  EXPECT_EQ(platform::windowRect(ready->window),
            (platform::ScreenRect{500, 120, 500 + kWindowWidth, 120 + kWindowHeight}));
  RECT client{};
  POINT origin{0, 0};
  ASSERT_TRUE(GetClientRect(toHwnd(ready->window), &client));
  ASSERT_TRUE(ClientToScreen(toHwnd(ready->window), &origin));
  const FrameExtents& f = ready->frame;
  EXPECT_GT(f.top, f.bottom) << "no caption";
  EXPECT_EQ(origin.x, 500 + f.left);
  EXPECT_EQ(origin.y, 120 + f.top);
  EXPECT_EQ(client.right, kWindowWidth - f.left - f.right);
  EXPECT_EQ(client.bottom, kWindowHeight - f.top - f.bottom);

  // The chat is the first direct child of class "RICHEDIT", along the bottom of the picture.
  EXPECT_EQ(platform::findChildByClass(ready->window, "RICHEDIT"), ready->chat);
  EXPECT_EQ(GetParent(toHwnd(ready->chat)), toHwnd(ready->window));
  char className[64] = {};
  GetClassNameA(toHwnd(ready->chat), className, sizeof className);
  EXPECT_STREQ(className, "RICHEDIT");
  EXPECT_EQ(
      platform::windowRect(ready->chat),
      (platform::ScreenRect{500 + kChatLeft, 120 + kChatTop, 500 + kChatRight, 120 + kChatBottom}));
  EXPECT_EQ(settledPicture(*ready, Deal{}), "") << "at the start";

  // The chat, read as it grows: always whole lines joined by "\r\n", the last one without its
  // line end, never shrinking; its length as WM_GETTEXTLENGTH gives it.
  std::size_t seen = 0;
  bool checkedFlop = false;
  bool checkedNewGame = false;
  const bool complete = waitUntil([&] {
    const std::string text = controlText(ready->chat);
    std::size_t count = seen;
    while (count <= lines.size() && joinLines(lines, count) != text) ++count;
    if (count > lines.size()) {
      ADD_FAILURE() << "unexpected chat text after " << seen << " lines: " << text;
      return true;
    }
    seen = count;
    if (seen == flopLine + 1 && !checkedFlop) {
      // The flop is drawn before its line is written; the next change is 1.5 s away.
      checkedFlop = true;
      const Deal deal = dealOf(parseReport(sim.ReadOutput()));
      EXPECT_EQ(deal.board.size(), 3u);
      EXPECT_EQ(settledPicture(*ready, deal), "") << "at the flop";
    }
    if (seen == secondGameLine + 1 && !checkedNewGame) {
      // The table is bare once the game line can be read, and stays so for 1.5 s.
      checkedNewGame = true;
      EXPECT_EQ(settledPicture(*ready, Deal{}), "") << "at the second game line";
    }
    return seen == lines.size();
  });
  ASSERT_TRUE(complete) << "the chat stopped after " << seen << " of " << lines.size() << " lines";
  EXPECT_TRUE(checkedFlop && checkedNewGame);
  EXPECT_EQ(platform::controlTextLength(ready->chat), joinLines(lines, lines.size()).size());

  ASSERT_TRUE(waitUntil([&] { return sim.ReadOutput().back().ends_with(" end"); }));
  const auto events = parseReport(sim.ReadOutput());
  const Deal last = dealOf(events);
  EXPECT_TRUE(last.seats[0] && last.seats[9] && last.board.empty());
  EXPECT_EQ(settledPicture(*ready, last), "") << "at the end";
  std::vector<std::string> reported;
  for (const auto& e : events) {
    if (e.what == "chat") reported.push_back(e.rest);
  }
  EXPECT_EQ(reported, lines);
  // Standard output is binary: a report line ends in "\n" alone, as on Linux.
  for (const std::string& line : sim.ReadOutput()) EXPECT_FALSE(line.ends_with("\r")) << line;

  // Closed as a user closes it, with the caption's close button.
  PostMessageA(toHwnd(ready->window), WM_CLOSE, 0, 0);
  EXPECT_EQ(sim.WaitForExit(), "exit closed");
  EXPECT_EQ(sim.ExitStatus(), 0u);
  EXPECT_FALSE(platform::isWindow(ready->window));
}

TEST_F(TableSimWin32Test, EndsAtTheEndOrAfterItsTime) {
  const struct {
    std::vector<std::string> options;
    const char* exit;
  } cases[] = {
      {{"--exit-at-end", "--line-interval-ms", "20"}, "exit end"},
      {{"--exit-after-ms", "1000", "--line-interval-ms", "20"}, "exit time"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit);
    Process sim;
    // A scenario that lasts longer than the time allowed; without a time limit it ends on its
    // own after about 2 s.
    ASSERT_TRUE(StartSim(sim, "blinds 5 10\ngame 7\nhole 1 Ah Kd\nwait 500\nsay Dealer: done\n",
                         c.options));
    const auto ready = parseReady(parseReport(sim.ReadOutput()).front().rest);
    ASSERT_TRUE(ready);
    EXPECT_EQ(sim.WaitForExit(), c.exit);
    EXPECT_EQ(sim.ExitStatus(), 0u);
    EXPECT_FALSE(platform::isWindow(ready->window));
  }
}

}  // namespace
}  // namespace tablesim
