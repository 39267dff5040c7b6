// The Win32 windows, controls and capture backend against real windows: each test starts the
// stand-in table client (tools/win32-table-client), whose path comes in
// FOLDWATCH_WIN32_TABLE_CLIENT, and reads it the way the table watchers will. Needs a screen:
// under Wine, inside Xvfb at 24 bits.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/tests/win32_table_pattern.h"
#include "platform/windows.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// The title the client must show when started without --title; the enumeration and title-cutting
// tests compare against it. It is 26 bytes long, which the cut cases below rely on.
constexpr char kTableTitle[] = "Table 12 - Hold'em - Limit";
// The client's top-level window class: findChildByClass with no parent must find the client's
// window by it.
constexpr char kClientClass[] = "FoldwatchWin32TableClient";
// How long a client may take to show its window: Wine's rich edit control needs several
// seconds to take a 2 MiB text.
constexpr auto kStartTimeout = 60s;

// Polls `condition` every 10 ms until it holds; false when `timeout` passed first.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 10s) {
  // The deadline is fixed once on the steady clock, so a change of the wall clock neither
  // stretches nor shortens the wait.
  const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The condition is tested before the deadline, so it is always tested at least once, even with
    // a zero timeout, and once more after the last sleep before giving up.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= giveUpAt) return false;
    // The wait can overrun `timeout` by up to one sleep plus one call of `condition`.
    Sleep(10);
  }
}

// Formats a rectangle as "(left, top)-(right, bottom)" for failure messages and traces.
std::string rectText(const ScreenRect& r) {
  std::ostringstream out;
  out << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
  return out.str();
}

// What the client says it shows; rectangles in screen coordinates.
struct Report {
  // The handles start as kNoWindow so that readReport can reject a report without its window or
  // chat lines.
  WindowHandle window = kNoWindow;
  ScreenRect windowRect;
  ScreenRect clientRect;
  WindowHandle decoy = kNoWindow;
  std::string decoyClass;
  ScreenRect decoyRect;
  WindowHandle chat = kNoWindow;
  ScreenRect chatRect;
  std::size_t linesShown = 0;
};

// Parses the client's report: whitespace-separated keys, each followed by its values. It gives
// nothing when the file cannot be opened, when a key is unknown, when the key count is not eight,
// or when the window or chat handle is missing. start() polls it, so "nothing" means "not ready
// yet".
std::optional<Report> readReport(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The client may not have written its report yet; start() simply tries again on its next poll.
  if (!in) return std::nullopt;
  Report report;
  // Counting the keys lets a report that is still being written read as absent, rather than as a
  // report with zeroed fields.
  int seen = 0;
  std::string key;
  // Reads left, top, right, bottom in that order; a failed extraction sets failbit, which ends the
  // loop on the next key read.
  const auto readRect = [&in](ScreenRect& r) { in >> r.left >> r.top >> r.right >> r.bottom; };
  while (in >> key) {
    ++seen;
    if (key == "window") {
      in >> report.window;
    } else if (key == "window-rect") {
      readRect(report.windowRect);
    } else if (key == "client-rect") {
      readRect(report.clientRect);
    } else if (key == "decoy") {
      in >> report.decoy >> report.decoyClass;
    } else if (key == "decoy-rect") {
      readRect(report.decoyRect);
    } else if (key == "chat") {
      in >> report.chat;
    } else if (key == "chat-rect") {
      readRect(report.chatRect);
    } else if (key == "lines-shown") {
      in >> report.linesShown;
    } else {
      // An unknown key, including a value that was taken for a key after a short line, rejects the
      // whole report.
      return std::nullopt;
    }
  }
  // Eight keys: window, window-rect, client-rect, decoy, decoy-rect, chat, chat-rect, lines-shown.
  if (seen != 8 || report.window == kNoWindow || report.chat == kNoWindow) return std::nullopt;
  return report;
}

// One running table client; closed (and if need be killed) when destroyed.
class TableClient {
 public:
  // Not copyable: the destructor closes the process handles and deletes the report file, so two
  // owners would do both twice.
  TableClient(const TableClient&) = delete;
  TableClient& operator=(const TableClient&) = delete;

  // If the process is still running (a zero-time wait times out), it is first closed as a user
  // would close it. Only when that fails (there is no report, or no exit within 10 s) is it
  // terminated, with a wait of up to 5 s for the end.
  ~TableClient() {
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT && !close()) {
      TerminateProcess(m_process.hProcess, 1);
      WaitForSingleObject(m_process.hProcess, 5000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
    DeleteFileA(m_reportPath.c_str());
  }

  // Starts the client and waits until its window, its chat control and its report exist.
  // Null (with a test failure) when that does not happen in time.
  static std::unique_ptr<TableClient> start(const std::string& reportPath,
                                            std::vector<std::string> arguments) {
    // Without the client's path, every test that starts a client fails instead of being skipped.
    const char* program = std::getenv("FOLDWATCH_WIN32_TABLE_CLIENT");
    if (program == nullptr || *program == '\0') {
      ADD_FAILURE() << "FOLDWATCH_WIN32_TABLE_CLIENT does not name the table client";
      return nullptr;
    }
    // A stale report left at this path by an earlier run must not pass for the new client's
    // report.
    DeleteFileA(reportPath.c_str());
    arguments.insert(arguments.end(), {"--report", reportPath});
    // Each token is wrapped in double quotes so that paths with spaces stay one argument.
    std::string commandLine = quote(program);
    for (const std::string& argument : arguments) commandLine += " " + quote(argument);

    // The object is made before the process so that CreateProcessA can fill m_process in place; on
    // a failure return after the process has started, destroying it closes or kills the process
    // and deletes the report.
    std::unique_ptr<TableClient> client(new TableClient(reportPath));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // CreateProcessA needs a writable command line, hence data() on a non-const string; with no
    // application name given, the first quoted token names the program.
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &client->m_process)) {
      ADD_FAILURE() << "cannot start " << commandLine << " (error " << GetLastError() << ")";
      return nullptr;
    }
    // The condition also ends the wait when the process has exited, so a client that crashes is
    // not waited on for the full 60 s. Otherwise it asks for a readable report, a live window and
    // a RICHEDIT child.
    const bool ready = waitUntil(
        [&client] {
          if (WaitForSingleObject(client->m_process.hProcess, 0) != WAIT_TIMEOUT) return true;
          // Read again on every poll; report() later returns the last read that succeeded.
          client->m_report = readReport(client->m_reportPath);
          return client->m_report && isWindow(client->m_report->window) &&
                 findChildByClass(client->m_report->window, "RICHEDIT") != kNoWindow;
        },
        kStartTimeout);
    // The condition is true both when the client is ready and when it has exited, so the exit
    // status is what tells the two apart; this check must come before the `ready` check.
    DWORD exitCode = 0;
    if (GetExitCodeProcess(client->m_process.hProcess, &exitCode) && exitCode != STILL_ACTIVE) {
      ADD_FAILURE() << commandLine << " ended early with status " << exitCode;
      return nullptr;
    }
    if (!ready) {
      ADD_FAILURE() << commandLine << " did not show its window and chat in time";
      return nullptr;
    }
    return client;
  }

  // Dereferences without a check: start() returns a client only after its report was read.
  const Report& report() const { return *m_report; }

  // Closes the window as a user would and waits for the program to end.
  bool close() {
    // Without a report there is no window to send the close to; the destructor then terminates the
    // process instead.
    if (!m_report) return false;
    // WindowHandle is an integer, turned into an HWND through uintptr_t. PostMessageA only queues
    // WM_CLOSE, so success is judged by the process ending within 10 s.
    PostMessageA(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(m_report->window)), WM_CLOSE, 0,
                 0);
    return WaitForSingleObject(m_process.hProcess, 10000) == WAIT_OBJECT_0;
  }

 private:
  // Private, so clients come only from start(), and every client handed out has a report.
  explicit TableClient(std::string reportPath) : m_reportPath(std::move(reportPath)) {}

  static std::string quote(const std::string& argument) { return "\"" + argument + "\""; }

  std::string m_reportPath;
  // Zeroed so that the handles are null until CreateProcessA fills them.
  PROCESS_INFORMATION m_process{};
  std::optional<Report> m_report;
};

class WindowsTest : public testing::Test {
 protected:
  // One folder per test process, so concurrent test processes never share files; if the folder is
  // left from an earlier run, CreateDirectoryA fails and the existing folder is used.
  void SetUp() override {
    char temp[MAX_PATH + 1] = {};
    // GetTempPathA's path ends in a backslash, so the folder name is appended directly below.
    ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
    m_directory =
        std::string(temp) + "foldwatch-windows-test-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(m_directory.c_str(), nullptr);
  }

  // Files are deleted first because RemoveDirectoryA removes only an empty folder. Report files
  // are deleted by the clients' destructors, which run at the end of the test body, before
  // TearDown.
  void TearDown() override {
    for (const std::string& file : m_files) DeleteFileA(file.c_str());
    RemoveDirectoryA(m_directory.c_str());
  }

  // A file of ours, removed after the test.
  std::string file(const std::string& name, const std::string& contents = {}) {
    // Written in binary so that "\r\n" in `contents` reaches the client as given; the path is
    // recorded for TearDown.
    const std::string path = m_directory + "\\" + name;
    std::ofstream(path, std::ios::binary) << contents;
    m_files.push_back(path);
    return path;
  }

  std::unique_ptr<TableClient> startClient(const std::vector<std::string>& arguments = {}) {
    // Numbered reports keep several clients in one test, or one client per loop case, from sharing
    // a file.
    return TableClient::start(m_directory + "\\report-" + std::to_string(++m_clients) + ".txt",
                              arguments);
  }

 private:
  std::string m_directory;
  std::vector<std::string> m_files;
  int m_clients = 0;
};

// Gives windows.size() when the handle is not listed; callers assert below the size for "listed"
// and compare with the size for "gone".
std::size_t indexOf(const std::vector<TopLevelWindow>& windows, WindowHandle handle) {
  const auto it = std::find_if(windows.begin(), windows.end(),
                               [handle](const TopLevelWindow& w) { return w.handle == handle; });
  return static_cast<std::size_t>(it - windows.begin());
}

TEST_F(WindowsTest, EnumerationFindsEveryClientWithItsTitleInAStableOrder) {
  const std::string otherTitle = "Table 7 - Omaha - No Limit";
  const auto first = startClient();
  const auto second = startClient({"--title", otherTitle, "--at", "150", "150"});
  ASSERT_TRUE(first && second);

  // Two enumerations with nothing changed in between, to compare the two clients' relative order.
  const std::vector<TopLevelWindow> once = enumerateTopLevelWindows();
  const std::vector<TopLevelWindow> again = enumerateTopLevelWindows();
  const std::size_t firstAt = indexOf(once, first->report().window);
  const std::size_t secondAt = indexOf(once, second->report().window);
  ASSERT_LT(firstAt, once.size());
  ASSERT_LT(secondAt, once.size());
  EXPECT_EQ(once[firstAt].title, kTableTitle);
  EXPECT_EQ(once[secondAt].title, otherTitle);
  EXPECT_EQ(windowTitle(first->report().window), kTableTitle);
  EXPECT_EQ(windowTitle(second->report().window), otherTitle);
  // Nothing moved in between, so the system's order is the same both times.
  EXPECT_EQ(firstAt < secondAt,
            indexOf(again, first->report().window) < indexOf(again, second->report().window));
  // No window is listed twice.
  for (const TopLevelWindow& window : once) {
    // Each listed handle appears exactly once.
    EXPECT_EQ(std::count_if(once.begin(), once.end(),
                            [&](const TopLevelWindow& w) { return w.handle == window.handle; }),
              1);
  }
}

// maxTitleBytes counts the terminator. With the 26-byte title, 26 gives its first 25 characters
// and 27 the whole title; 0 and 1 give the empty string, and 2 gives "T".
TEST_F(WindowsTest, TitlesAreCutToTheirBuffer) {
  const auto client = startClient();
  ASSERT_TRUE(client);
  const WindowHandle window = client->report().window;
  const std::string title = kTableTitle;
  const struct {
    std::size_t maxTitleBytes;
    std::string expected;
  } cases[] = {
      {0, ""},
      {1, ""},
      {2, "T"},
      {6, "Table"},
      {title.size(), title.substr(0, title.size() - 1)},
      {title.size() + 1, title},
      {1024, title},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("maxTitleBytes " + std::to_string(c.maxTitleBytes));
    EXPECT_EQ(windowTitle(window, c.maxTitleBytes), c.expected);
    // Enumeration must cut titles by the same rule as windowTitle.
    const std::vector<TopLevelWindow> windows = enumerateTopLevelWindows(c.maxTitleBytes);
    const std::size_t at = indexOf(windows, window);
    ASSERT_LT(at, windows.size());
    EXPECT_EQ(windows[at].title, c.expected);
  }
}

TEST_F(WindowsTest, RectangleIsTheOuterFrameWhereTheWindowWasPlaced) {
  // --at places the outer frame at (130, 90); --size sets the client area to 500 x 300, as the
  // assertions below show.
  const auto client = startClient({"--at", "130", "90", "--size", "500", "300"});
  ASSERT_TRUE(client);
  const Report& report = client->report();
  // The frame rectangle in screen coordinates must equal what the client reported for its own
  // window.
  const std::optional<ScreenRect> rect = windowRect(report.window);
  ASSERT_TRUE(rect);
  EXPECT_EQ(*rect, report.windowRect) << rectText(*rect) << " vs " << rectText(report.windowRect);
  EXPECT_EQ(rect->left, 130);
  EXPECT_EQ(rect->top, 90);
  // The frame and title bar lie around the client area.
  EXPECT_EQ(report.clientRect.width(), 500);
  EXPECT_EQ(report.clientRect.height(), 300);
  // Left and top must be strictly outside the client area, because the title bar and frame lie
  // there; right and bottom may coincide with it.
  EXPECT_LT(rect->left, report.clientRect.left);
  EXPECT_LT(rect->top, report.clientRect.top);
  EXPECT_GE(rect->right, report.clientRect.right);
  EXPECT_GE(rect->bottom, report.clientRect.bottom);
  // A child's rectangle is in screen coordinates too.
  EXPECT_EQ(windowRect(report.chat), report.chatRect);
}

TEST_F(WindowsTest, ChildByClassIsTheChatNotTheDecoy) {
  const auto client = startClient();
  ASSERT_TRUE(client);
  const Report& report = client->report();
  // The search must skip the decoy child and return the RICHEDIT chat.
  EXPECT_EQ(findChildByClass(report.window, "RICHEDIT"), report.chat);
  // The decoy comes first among the children, so the search above looked past it; it is
  // found by its own class.
  const HWND firstChild =
      FindWindowExA(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(report.window)), nullptr,
                    nullptr, nullptr);
  // FindWindowExA with no class and no title gives the first child, compared through the same
  // uintptr_t conversion as WindowHandle.
  EXPECT_EQ(static_cast<WindowHandle>(reinterpret_cast<std::uintptr_t>(firstChild)), report.decoy);
  EXPECT_EQ(findChildByClass(report.window, report.decoyClass), report.decoy);
  EXPECT_NE(report.decoy, report.chat);
  EXPECT_EQ(findChildByClass(report.window, "NoSuchClass"), kNoWindow);
  EXPECT_EQ(findChildByClass(report.window, ""), kNoWindow);
  // Without a parent only top-level windows are searched: the client's window, not its chat.
  EXPECT_NE(findChildByClass(kNoWindow, "RICHEDIT"), report.chat);
  EXPECT_EQ(findChildByClass(kNoWindow, kClientClass), report.window);
  // A child's children are not searched either.
  EXPECT_EQ(findChildByClass(report.chat, "RICHEDIT"), kNoWindow);
}

// Lines of chat up to exactly `bytes` bytes, each ending in "\r\n".
std::string chatText(std::size_t bytes) {
  // Appends numbered lines until the text reaches `bytes`, then cuts it to bytes - 2 and appends
  // "\r\n", so the size is exact and the last line may be partial. `bytes` must be at least 2.
  // Example: for 40 bytes, the lines "Dealer: Player1 calls [$1.01]\r\n" (31 bytes) and the second
  // give 62 bytes, cut to 38, plus "\r\n" makes 40.
  std::string text;
  text.reserve(bytes);
  for (int n = 1; text.size() < bytes; ++n) {
    char line[96];
    std::snprintf(line, sizeof line, "Dealer: Player%d calls [$%d.%02d]\r\n", n % 10, n % 997,
                  n % 100);
    text += line;
  }
  text.resize(bytes - 2);
  text += "\r\n";
  return text;
}

TEST_F(WindowsTest, ReadsALargeChatWholeAndIntoSmallBuffers) {
  // Two MiB, the size that kStartTimeout is set for.
  const std::string text = chatText(2 * 1024 * 1024);
  const auto client = startClient({"--text-file", file("chat.txt", text)});
  ASSERT_TRUE(client);
  const WindowHandle chat = client->report().chat;
  // The length must count every byte, two per "\r\n".
  ASSERT_EQ(controlTextLength(chat), text.size());

  constexpr std::size_t kGuard = 64;
  // 0 (nothing written), 1 (only a terminator), small sizes, one byte short of the text, exactly
  // enough, and one byte to spare.
  const std::size_t sizes[] = {0, 1, 2, 3, 1000, text.size(), text.size() + 1, text.size() + 2};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE("buffer of " + std::to_string(size) + " bytes");
    // The buffer is followed by guard bytes that must stay as they are.
    std::vector<char> buffer(size + kGuard, '#');
    const auto started = std::chrono::steady_clock::now();
    const std::size_t copied = controlText(chat, buffer.data(), size);
    const auto took = std::chrono::steady_clock::now() - started;
    // The buffer size includes the terminator: size 3 copies 2 bytes; size text.size() copies all
    // but the last byte.
    const std::size_t expected = size == 0 ? 0 : std::min(size - 1, text.size());
    EXPECT_EQ(copied, expected);
    if (size > 0) {
      EXPECT_TRUE(std::equal(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(expected),
                             buffer.begin()));
      // The terminator follows the last copied byte.
      EXPECT_EQ(buffer[expected], '\0');
    }
    // Everything from max(size, expected + 1) to the end must still be '#': the guard, plus for
    // oversized buffers the space past the terminator. For size 0 this starts at index 1.
    EXPECT_EQ(std::count(buffer.begin() + static_cast<std::ptrdiff_t>(std::max(size, expected + 1)),
                         buffer.end(), '#'),
              static_cast<std::ptrdiff_t>(buffer.size() - std::max(size, expected + 1)));
    // Timing is printed only for the three buffers that can hold most or all of the text.
    if (size >= text.size()) {
      std::printf("whole chat of %zu bytes read in %lld ms\n", text.size(),
                  static_cast<long long>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }
  }
}

TEST_F(WindowsTest, AGrowingChatIsReadLineByLineAsItGrows) {
  std::vector<std::string> lines;
  std::string script;
  for (int n = 1; n <= 30; ++n) {
    // The script ends lines with "\n", while the chat is expected to show "\r\n" after each line.
    lines.push_back("Dealer: Player" + std::to_string(n) + " bets [$" + std::to_string(n) + "]");
    script += lines.back() + "\n";
  }
  // shown[0] is the empty chat before any line arrives.
  std::vector<std::string> shown(1);  // shown[k]: the chat after k lines
  for (const std::string& line : lines) shown.push_back(shown.back() + line + "\r\n");

  const auto client = startClient({"--lines", file("lines.txt", script), "--interval", "40"});
  ASSERT_TRUE(client);
  const WindowHandle chat = client->report().chat;
  // All 30 lines come to under 900 bytes, so 4096 bytes always hold the whole chat and no read is
  // cut.
  std::vector<char> buffer(4096);
  std::size_t lastSeen = 0;
  int statesSeen = 0;
  // Polls with waitUntil's default 10 s until all lines are shown.
  const bool complete = waitUntil([&] {
    const std::size_t copied = controlText(chat, buffer.data(), buffer.size());
    const std::string text(buffer.data(), copied);
    // Every read is the chat after some whole number of lines, never fewer than before.
    const auto it = std::find(shown.begin(), shown.end(), text);
    EXPECT_NE(it, shown.end()) << "read \"" << text << "\"";
    // Returning true on unknown text ends the wait at once; the failure is already recorded.
    if (it == shown.end()) return true;
    const auto k = static_cast<std::size_t>(it - shown.begin());
    EXPECT_GE(k, lastSeen);
    // The first read counts as a state, so more than two states means at least three different
    // line counts were seen while the chat grew.
    if (k != lastSeen || statesSeen == 0) ++statesSeen;
    lastSeen = k;
    return k == lines.size();
  });
  EXPECT_TRUE(complete) << "the chat stopped after " << lastSeen << " lines";
  EXPECT_GT(statesSeen, 2) << "the reads did not see the chat grow";
  // The final length is the full chat, with "\r\n" counted for every line.
  EXPECT_EQ(controlTextLength(chat), shown.back().size());
}

TEST_F(WindowsTest, AClosedWindowAndItsChatReadAsGone) {
  const auto client = startClient({"--text-file", file("chat.txt", "Dealer: Game #1 starts.\r\n")});
  ASSERT_TRUE(client);
  const Report report = client->report();
  EXPECT_TRUE(isWindow(report.window));
  EXPECT_TRUE(isWindow(report.chat));
  EXPECT_GT(controlTextLength(report.chat), 0u);

  // After the close, both handles are stale; every call must report them as gone rather than fail.
  ASSERT_TRUE(client->close());
  EXPECT_FALSE(isWindow(report.window));
  EXPECT_FALSE(isWindow(report.chat));
  EXPECT_FALSE(isWindow(kNoWindow));
  EXPECT_EQ(windowRect(report.window), std::nullopt);
  EXPECT_EQ(windowTitle(report.window), "");
  EXPECT_EQ(findChildByClass(report.window, "RICHEDIT"), kNoWindow);
  EXPECT_EQ(controlTextLength(report.chat), 0u);
  // All 16 bytes start as '#': after a read from a gone control, only the first becomes '\0' and
  // the other 15 stay as they were.
  char buffer[16];
  std::fill(std::begin(buffer), std::end(buffer), '#');
  EXPECT_EQ(controlText(report.chat, buffer, sizeof buffer), 0u);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(std::count(std::begin(buffer) + 1, std::end(buffer), '#'), 15);
  const std::vector<TopLevelWindow> windows = enumerateTopLevelWindows();
  // A closed window is no longer listed, so indexOf returns the size.
  EXPECT_EQ(indexOf(windows, report.window), windows.size());
}

// The colour a capture must show at screen (x, y) over a client whose client area is
// `client`: the client's picture, and black off the screen.
std::array<std::uint8_t, 3> expectedColour(const ScreenRect& client, const ScreenRect& screen,
                                           int x, int y) {
  // Outside the virtual screen a capture must be black. Inside it, the pattern is taken relative
  // to the client area's top-left corner; that holds only where the client's picture is on top.
  if (x < screen.left || x >= screen.right || y < screen.top || y >= screen.bottom) {
    return {0, 0, 0};
  }
  return tableclient::patternColour(x - client.left, y - client.top);
}

// Where `image` (a capture of `rect`) first differs from what it should show; empty when
// nowhere.
std::string firstDifference(const platform::RgbImage& image, const ScreenRect& rect,
                            const ScreenRect& client, const ScreenRect& screen) {
  // A wrong size is reported as the first difference, before any pixel is compared.
  if (image.width != rect.width() || image.height != rect.height()) {
    return "an image of " + std::to_string(image.width) + " x " + std::to_string(image.height);
  }
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // at() gives three bytes, red, green and blue, compared with the pattern.
      const std::uint8_t* got = image.at(x, y);
      const auto want = expectedColour(client, screen, rect.left + x, rect.top + y);
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "pixel (%d, %d) at screen (%d, %d) is %02x%02x%02x, not %02x%02x%02x", x, y,
                      rect.left + x, rect.top + y, got[0], got[1], got[2], want[0], want[1],
                      want[2]);
        return text;
      }
    }
  }
  return {};
}

// The virtual screen spans every monitor; its left and top can be negative.
ScreenRect virtualScreen() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
          top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Captures `rect` until it shows the client's picture (the window may still be on its way to
// the screen); the last difference, or empty.
std::string captureUntilShown(const ScreenRect& rect, const ScreenRect& client) {
  const ScreenRect screen = virtualScreen();
  std::string difference;
  // waitUntil's result is not needed: `difference` holds the last attempt and is empty only on
  // success.
  waitUntil([&] {
    difference = firstDifference(captureScreen(rect), rect, client, screen);
    return difference.empty();
  });
  return difference;
}

TEST_F(WindowsTest, CapturedPixelsAreWhatTheClientDrewWhereItDrewThem) {
  const auto client = startClient({"--at", "120", "80", "--size", "700", "420"});
  ASSERT_TRUE(client);
  const ScreenRect c = client->report().clientRect;
  // The picture stops where the children begin, so captures stay left of the chat.
  const int pictureRight = client->report().chatRect.left;  // the children sit right of it
  const ScreenRect rects[] = {
      {c.left, c.top, pictureRight, c.bottom},                 // the whole picture
      {c.left + 5, c.top + 9, c.left + 6, c.top + 10},         // one pixel
      {c.left + 301, c.top + 3, c.left + 304, c.top + 400},    // a tall strip at odd places
      {c.left + 250, c.top + 250, c.left + 290, c.top + 299},  // a seat-sized rectangle
  };
  for (const ScreenRect& rect : rects) {
    SCOPED_TRACE("capture of " + rectText(rect) + " over the client area " + rectText(c));
    // The width is checked at once, before waiting for the window to be drawn.
    EXPECT_EQ(captureScreen(rect).width, rect.width());
    EXPECT_EQ(captureUntilShown(rect, c), "");
  }
}

TEST_F(WindowsTest, PartsOffTheScreenAreBlackAndTheRestIsNotShifted) {
  const ScreenRect screen = virtualScreen();
  // Both dimensions must exceed 200 so that each case's rectangle reaches the screen only at its
  // own corner.
  ASSERT_GT(screen.width(), 200);
  ASSERT_GT(screen.height(), 200);
  const struct {
    const char* corner;
    int clientLeft;
    int clientTop;
    ScreenRect capture;
  } cases[] = {
      {"top left",
       screen.left - 40,
       screen.top - 30,
       {screen.left - 20, screen.top - 25, screen.left + 60, screen.top + 35}},
      {"bottom right",
       screen.right - 100,
       screen.bottom - 80,
       {screen.right - 50, screen.bottom - 40, screen.right + 30, screen.bottom + 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("client area across the ") + c.corner + " corner, capture of " +
                 rectText(c.capture));
    // --client-at places the client area itself, not the frame.
    const auto client = startClient({"--client-at", std::to_string(c.clientLeft),
                                     std::to_string(c.clientTop), "--size", "500", "300"});
    ASSERT_TRUE(client);
    const ScreenRect area = client->report().clientRect;
    // If the window was moved from the requested place, the expected colours would be wrong, so
    // the test stops here.
    ASSERT_EQ(area.left, c.clientLeft);
    ASSERT_EQ(area.top, c.clientTop);
    EXPECT_EQ(captureUntilShown(c.capture, area), "");
  }
}

// No client is needed: empty rectangles and rectangles off the screen do not depend on what is
// shown.
TEST(CaptureTest, NothingOrBlackWhereNothingCanBeSeen) {
  const ScreenRect screen = virtualScreen();
  // Empty and inverted rectangles give an empty image.
  for (const ScreenRect& rect : {ScreenRect{10, 10, 10, 20}, ScreenRect{10, 10, 20, 10},
                                 ScreenRect{30, 10, 20, 20}, ScreenRect{10, 30, 20, 20}}) {
    SCOPED_TRACE(rectText(rect));
    EXPECT_TRUE(captureScreen(rect).empty());
  }
  // A rectangle wholly off the screen is all black, at its full size.
  const ScreenRect away{screen.right + 10, screen.top, screen.right + 30, screen.top + 5};
  const platform::RgbImage image = captureScreen(away);
  EXPECT_EQ(image.width, 20);
  EXPECT_EQ(image.height, 5);
  // Every byte must be zero, so the whole image, at its full size, is black.
  EXPECT_EQ(std::count(image.pixels.begin(), image.pixels.end(), 0),
            static_cast<std::ptrdiff_t>(image.pixels.size()));
}

}  // namespace
}  // namespace platform
