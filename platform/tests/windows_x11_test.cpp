// The X11 backend of the windows layer against windows these tests create on their own
// connection to the X server. Run under Xvfb, with and without a window manager
// (FOLDWATCH_EXPECT_WM tells which).
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rgb_image.h"
#include "platform/windows.h"
#include "platform/x11/screen_capture.h"

namespace {

using platform::ScreenRect;
using platform::WindowHandle;

constexpr std::uint32_t kIdMask = 0xffffffffu;
// The title of the tests' poker table: typographic apostrophe and dash, and two accented
// letters, 34 bytes of UTF-8.
const std::string kUtf8Title =
    "Table 12 - Hold\xE2\x80\x99"
    "em \xE2\x80\x93 \xC3\x9Cn\xC3\xAF"
    "code";

// Waits for a condition that another process (the X server, the window manager) brings about.
bool waitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The tests' own client connection, opened before the backend opens its connection, with an
// error handler that counts the errors of this connection (the backend's handler must pass
// them on here) and leaves every other connection to the handler before it.
class TestDisplay {
 public:
  static TestDisplay& Get() {
    static TestDisplay* const instance = new TestDisplay;
    return *instance;
  }
  Display* display() const { return m_display; }
  Window root() const { return DefaultRootWindow(m_display); }
  int width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
  int height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }
  Atom atom(const char* name) const { return XInternAtom(m_display, name, False); }
  unsigned long errors() const { return s_errors.load(); }

  unsigned long pixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) const {
    const Visual* visual = DefaultVisual(m_display, DefaultScreen(m_display));
    return scaled(red, visual->red_mask) | scaled(green, visual->green_mask) |
           scaled(blue, visual->blue_mask);
  }

  // Whether a window manager following the EWMH runs now.
  bool windowManagerRuns() const {
    const auto check = windowProperty(root(), atom("_NET_SUPPORTING_WM_CHECK"));
    if (!check) return false;
    const auto self = windowProperty(*check, atom("_NET_SUPPORTING_WM_CHECK"));
    return self && *self == *check;
  }

  std::optional<Window> windowProperty(Window window, Atom property) const {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(m_display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &items, &after, &data) != Success) {
      return std::nullopt;
    }
    std::optional<Window> value;
    if (type == XA_WINDOW && format == 32 && items == 1) {
      value = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) XFree(data);
    return value;
  }

 private:
  TestDisplay() : m_display(XOpenDisplay(nullptr)) {
    if (m_display == nullptr) {
      std::fprintf(stderr,
                   "windows_x11_test: no X display (run it under scripts/run-under-xvfb)\n");
      std::abort();
    }
    s_display = m_display;
    s_previous = XSetErrorHandler(&onError);
  }
  static unsigned long scaled(std::uint8_t value, unsigned long mask) {
    const int shift = __builtin_ctzl(mask);
    const int bits = __builtin_popcountl(mask);
    const unsigned long v = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                      : static_cast<unsigned long>(value) >> (8 - bits);
    return (v << shift) & mask;
  }
  static int onError(Display* display, XErrorEvent* error) {
    if (display == s_display) {
      s_errors.fetch_add(1);
      return 0;
    }
    return s_previous != nullptr ? s_previous(display, error) : 0;
  }

  Display* m_display;
  static inline Display* s_display = nullptr;
  static inline XErrorHandler s_previous = nullptr;
  static inline std::atomic<unsigned long> s_errors{0};
};

// Opens the tests' connection before any test, so that its error handler is installed before
// the backend's.
class X11Environment : public testing::Environment {
 public:
  void SetUp() override { TestDisplay::Get(); }
};
const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new X11Environment);

struct WindowSetup {
  int x = 100;
  int y = 100;
  int width = 200;
  int height = 150;
  unsigned long background = 0;
  int border = 0;
  // Placed exactly where asked, whether or not a window manager runs; not a managed client.
  bool overrideRedirect = false;
  Window parent = None;  // the root
};

// One window of the tests, destroyed with this object.
class TestWindow {
 public:
  TestWindow(Display* display, const WindowSetup& setup) : m_display(display) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = setup.background;
    attributes.override_redirect = setup.overrideRedirect ? True : False;
    const Window parent = setup.parent != None ? setup.parent : DefaultRootWindow(display);
    m_window = XCreateWindow(display, parent, setup.x, setup.y, static_cast<unsigned>(setup.width),
                             static_cast<unsigned>(setup.height),
                             static_cast<unsigned>(setup.border), CopyFromParent, InputOutput,
                             CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
    // A window manager places a window where its program asks only when asked so.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = setup.x;
    hints.y = setup.y;
    hints.width = setup.width;
    hints.height = setup.height;
    XSetWMNormalHints(display, m_window, &hints);
    XSync(display, False);
  }
  explicit TestWindow(const WindowSetup& setup) : TestWindow(TestDisplay::Get().display(), setup) {}
  ~TestWindow() { Destroy(); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  Window id() const { return m_window; }

  void SetUtf8Title(const std::string& title) { setProperty("_NET_WM_NAME", "UTF8_STRING", title); }
  void SetClass(const char* instance, const char* className) {
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(className)};
    XSetClassHint(m_display, m_window, &hint);
    XSync(m_display, False);
  }
  void SetText(const std::string& text) { setProperty("_RICHEDIT_TEXT", "UTF8_STRING", text); }
  void DeleteText() {
    XDeleteProperty(m_display, m_window, XInternAtom(m_display, "_RICHEDIT_TEXT", False));
    XSync(m_display, False);
  }
  void SetFrameExtents(long left, long right, long top, long bottom) {
    const long extents[4] = {left, right, top, bottom};
    XChangeProperty(m_display, m_window, XInternAtom(m_display, "_NET_FRAME_EXTENTS", False),
                    XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(extents), 4);
    XSync(m_display, False);
  }
  // Sets a property of format 8 in pieces of 64 KiB, so that no request is too large for a
  // server without the big-requests extension.
  void setProperty(const char* name, const char* type, const std::string& value) {
    const Atom property = XInternAtom(m_display, name, False);
    const Atom typeAtom = XInternAtom(m_display, type, False);
    constexpr std::size_t kPiece = 65536;
    XChangeProperty(m_display, m_window, property, typeAtom, 8, PropModeReplace, nullptr, 0);
    for (std::size_t at = 0; at < value.size(); at += kPiece) {
      const std::size_t length = std::min(kPiece, value.size() - at);
      XChangeProperty(m_display, m_window, property, typeAtom, 8, PropModeAppend,
                      reinterpret_cast<const unsigned char*>(value.data() + at),
                      static_cast<int>(length));
    }
    XSync(m_display, False);
  }

  // Maps the window and waits until it is on the screen (a window manager maps it later).
  void Show() {
    XMapRaised(m_display, m_window);
    XSync(m_display, False);
    ASSERT_TRUE(waitFor([this] {
      XWindowAttributes attributes;
      return XGetWindowAttributes(m_display, m_window, &attributes) &&
             attributes.map_state == IsViewable;
    })) << "window "
        << m_window << " was not mapped";
  }

  void Fill(unsigned long pixel, int x, int y, int width, int height) {
    GC gc = XCreateGC(m_display, m_window, 0, nullptr);
    XSetForeground(m_display, gc, pixel);
    XFillRectangle(m_display, m_window, gc, x, y, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    XFreeGC(m_display, gc);
    XSync(m_display, False);
  }

  // For a window that went with its client's connection.
  void Forget() { m_window = None; }

  void Destroy() {
    if (m_window == None) return;
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    m_window = None;
  }

 private:
  Display* m_display;
  Window m_window = None;
};

bool expectingWindowManager() {
  const char* value = std::getenv("FOLDWATCH_EXPECT_WM");
  return value != nullptr && std::string(value) == "1";
}

// The backend's entry for one of our windows, found by its id.
std::optional<platform::TopLevelWindow> findListed(Window window,
                                                   std::size_t maxTitleBytes = 1024) {
  for (const auto& entry : platform::enumerateTopLevelWindows(maxTitleBytes)) {
    if ((entry.handle & kIdMask) == window) return entry;
  }
  return std::nullopt;
}

// The ids of `ours` in the order the backend enumerates them.
std::vector<Window> listedOrder(const std::vector<Window>& ours) {
  std::vector<Window> order;
  for (const auto& entry : platform::enumerateTopLevelWindows()) {
    const Window id = static_cast<Window>(entry.handle & kIdMask);
    if (std::find(ours.begin(), ours.end(), id) != ours.end()) order.push_back(id);
  }
  return order;
}

bool hasFrameExtents(Window window) {
  Display* display = TestDisplay::Get().display();
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool read =
      XGetWindowProperty(display, window, TestDisplay::Get().atom("_NET_FRAME_EXTENTS"), 0, 4,
                         False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success;
  if (data != nullptr) XFree(data);
  return read && type == XA_CARDINAL && items == 4;
}

TEST(X11Setup, WindowManagerIsAsExpected) {
  // A run meant to have a window manager must not silently test without one, and the other
  // way round.
  EXPECT_EQ(TestDisplay::Get().windowManagerRuns(), expectingWindowManager());
  const Visual* visual = DefaultVisual(TestDisplay::Get().display(), 0);
  EXPECT_EQ(DefaultDepth(TestDisplay::Get().display(), 0), 24)
      << "the tests expect a 24-bit screen";
  EXPECT_EQ(visual->c_class, TrueColor);
}

// Enumeration: our windows in the system's order, with their titles in whichever form they
// were set; unmapped windows are not listed.
TEST(X11Windows, EnumeratesMappedWindowsInOrderWithTheirTitles) {
  Display* display = TestDisplay::Get().display();
  TestWindow table({.x = 40, .y = 40});
  table.SetUtf8Title("Table 12 - Hold'em - Limit");
  TestWindow lobby({.x = 80, .y = 80});
  lobby.SetUtf8Title("Lobby");
  TestWindow unicode({.x = 120, .y = 120});
  unicode.SetUtf8Title(kUtf8Title);
  // Older programs set only WM_NAME, in Latin-1 (STRING) or in compound text.
  TestWindow latin1({.x = 160, .y = 160});
  latin1.setProperty("WM_NAME", "STRING", "Caf\xE9 Hold'em");
  // Compound text switches character sets: Latin-1 letters, a Greek-set apostrophe.
  const std::string compoundTitle =
      "Caf\xC3\xA9 Hold\xE2\x80\x99"
      "em \xC3\x9Cn\xC3\xAF"
      "code";
  TestWindow compound({.x = 200, .y = 200});
  {
    char* list[] = {const_cast<char*>(compoundTitle.c_str())};
    XTextProperty text{};
    ASSERT_EQ(Xutf8TextListToTextProperty(display, list, 1, XCompoundTextStyle, &text), Success);
    ASSERT_EQ(text.encoding, TestDisplay::Get().atom("COMPOUND_TEXT"));
    XSetWMName(display, compound.id(), &text);
    XFree(text.value);
  }
  // Both names: _NET_WM_NAME wins.
  TestWindow both({.x = 240, .y = 240});
  both.setProperty("WM_NAME", "STRING", "old name");
  both.SetUtf8Title("new name");
  TestWindow untitled({.x = 280, .y = 280});
  TestWindow hidden({.x = 320, .y = 320});
  hidden.SetUtf8Title("Hidden Hold'em");

  const std::vector<TestWindow*> shown = {&table,    &lobby, &unicode, &latin1,
                                          &compound, &both,  &untitled};
  std::vector<Window> ids;
  for (TestWindow* window : shown) {
    window->Show();  // one after the other: the mapping order is the listing order
    ids.push_back(window->id());
  }
  ids.push_back(hidden.id());
  // A window manager lists its clients once it has taken them on.
  ASSERT_TRUE(waitFor([&] { return listedOrder(ids).size() == shown.size(); }));
  EXPECT_EQ(listedOrder(ids), std::vector<Window>(ids.begin(), ids.end() - 1));

  const struct {
    const TestWindow* window;
    std::string title;
  } expected[] = {
      {&table, "Table 12 - Hold'em - Limit"},
      {&lobby, "Lobby"},
      {&unicode, kUtf8Title},
      {&latin1, "Caf\xC3\xA9 Hold'em"},
      {&compound, compoundTitle},
      {&both, "new name"},
      {&untitled, ""},
  };
  for (const auto& e : expected) {
    const auto entry = findListed(e.window->id());
    ASSERT_TRUE(entry) << e.title;
    EXPECT_EQ(entry->title, e.title);
    EXPECT_EQ(platform::windowTitle(entry->handle), e.title);
  }
  EXPECT_FALSE(findListed(hidden.id()));
}

// Titles are cut to maxTitleBytes - 1 bytes, back to the start of a character that would be
// split: the cut title is still UTF-8.
TEST(X11Windows, CutsTitlesToTheBufferWithoutSplittingCharacters) {
  TestWindow window({});
  window.SetUtf8Title(kUtf8Title);
  window.Show();
  ASSERT_EQ(kUtf8Title.size(), 34u);
  const struct {
    std::size_t maxTitleBytes;
    std::string title;
  } cases[] = {
      {0, ""},
      {1, ""},
      {2, "T"},
      {16, "Table 12 - Hold"},              // 15 bytes, up to the apostrophe
      {17, "Table 12 - Hold"},              // 16 would split the apostrophe (3 bytes)
      {18, "Table 12 - Hold"},              // 17 too
      {19, "Table 12 - Hold\xE2\x80\x99"},  // 18: the whole apostrophe
      {25,
       "Table 12 - Hold\xE2\x80\x99"
       "em \xE2\x80\x93"},
      {27,
       "Table 12 - Hold\xE2\x80\x99"
       "em \xE2\x80\x93 "},  // 26 would split Ü
      {28,
       "Table 12 - Hold\xE2\x80\x99"
       "em \xE2\x80\x93 \xC3\x9C"},  // 27: the whole Ü
      {34, kUtf8Title.substr(0, 33)},
      {35, kUtf8Title},
      {4096, kUtf8Title},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::windowTitle(window.id(), c.maxTitleBytes), c.title)
        << "maxTitleBytes " << c.maxTitleBytes;
  }
  ASSERT_TRUE(waitFor([&] { return findListed(window.id()).has_value(); }));
  for (const auto& c : cases) {
    const auto entry = findListed(window.id(), c.maxTitleBytes);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, c.title) << "maxTitleBytes " << c.maxTitleBytes;
  }
}

// Without a window manager the top-level windows are the root's mapped children; a window
// manager is recognised by its check window, which must name itself (a manager that has ended
// may leave the root's property behind).
TEST(X11Windows, FollowsTheClientListOfAWindowManagerOnlyWhileItRuns) {
  if (TestDisplay::Get().windowManagerRuns()) {
    GTEST_SKIP() << "plays a window manager itself, which a real one would not stand";
  }
  TestDisplay& test = TestDisplay::Get();
  TestWindow first({});
  first.SetUtf8Title("first");
  first.Show();
  TestWindow second({});
  second.SetUtf8Title("second");
  second.Show();
  TestWindow unmappedClient({});
  unmappedClient.SetUtf8Title("listed by the manager");
  ASSERT_EQ(listedOrder({first.id(), second.id(), unmappedClient.id()}),
            (std::vector<Window>{first.id(), second.id()}));

  auto check =
      std::make_unique<TestWindow>(WindowSetup{.x = -100, .y = -100, .width = 1, .height = 1});
  const Atom checkAtom = test.atom("_NET_SUPPORTING_WM_CHECK");
  const unsigned long checkId = check->id();
  XChangeProperty(test.display(), test.root(), checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&checkId), 1);
  XChangeProperty(test.display(), check->id(), checkAtom, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&checkId), 1);
  const unsigned long clients[] = {unmappedClient.id(), second.id(), first.id()};
  const Atom clientList = test.atom("_NET_CLIENT_LIST");
  XChangeProperty(test.display(), test.root(), clientList, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(clients), 3);
  XSync(test.display(), False);

  EXPECT_EQ(listedOrder({first.id(), second.id(), unmappedClient.id()}),
            (std::vector<Window>{unmappedClient.id(), second.id(), first.id()}));

  check.reset();  // the manager ended, its properties on the root stay
  EXPECT_EQ(listedOrder({first.id(), second.id(), unmappedClient.id()}),
            (std::vector<Window>{first.id(), second.id()}));

  XDeleteProperty(test.display(), test.root(), checkAtom);
  XDeleteProperty(test.display(), test.root(), clientList);
  XSync(test.display(), False);
}

// The outer rectangle: the window with its X border and the frame a window manager declares
// around it. Windows that no window manager handles are placed exactly.
TEST(X11Windows, OuterRectangleIncludesBorderAndFrameExtents) {
  const struct {
    int x, y, width, height, border;
    std::optional<std::array<long, 4>> extents;  // left, right, top, bottom
    ScreenRect expected;
  } cases[] = {
      {100, 50, 300, 200, 0, std::nullopt, {100, 50, 400, 250}},
      {100, 50, 300, 200, 3, std::nullopt, {100, 50, 406, 256}},
      {100, 50, 300, 200, 0, std::array<long, 4>{4, 5, 23, 6}, {96, 27, 405, 256}},
      {10, 30, 64, 48, 2, std::array<long, 4>{1, 1, 20, 1}, {9, 10, 79, 83}},
      // A window reaching past the screen's left and top edges.
      {-50, -20, 100, 100, 0, std::array<long, 4>{4, 4, 23, 4}, {-54, -43, 54, 84}},
  };
  for (const auto& c : cases) {
    TestWindow window({.x = c.x,
                       .y = c.y,
                       .width = c.width,
                       .height = c.height,
                       .border = c.border,
                       .overrideRedirect = true});
    if (c.extents)
      window.SetFrameExtents((*c.extents)[0], (*c.extents)[1], (*c.extents)[2], (*c.extents)[3]);
    window.Show();
    const auto rect = platform::windowRect(window.id());
    ASSERT_TRUE(rect);
    EXPECT_EQ(*rect, c.expected) << "window at " << c.x << "," << c.y << " border " << c.border
                                 << ": got " << rect->left << "," << rect->top << " to "
                                 << rect->right << "," << rect->bottom;
  }
  EXPECT_FALSE(platform::windowRect(platform::kNoWindow));
}

// Under a window manager the outer rectangle is the frame it has put around the window: the
// root's child that holds our window.
TEST(X11Windows, OuterRectangleIsTheWindowManagersFrame) {
  if (!TestDisplay::Get().windowManagerRuns()) GTEST_SKIP() << "needs a window manager";
  Display* display = TestDisplay::Get().display();
  TestWindow window({.x = 200, .y = 150, .width = 320, .height = 240});
  window.SetUtf8Title("Framed Hold'em");
  window.Show();
  // The manager reparents the window into its frame and then declares the frame's extents.
  Window frame = window.id();
  ASSERT_TRUE(waitFor([&] {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    frame = window.id();
    while (XQueryTree(display, frame, &root, &parent, &children, &count) && parent != root) {
      if (children != nullptr) XFree(children);
      children = nullptr;
      frame = parent;
    }
    if (children != nullptr) XFree(children);
    return frame != window.id() && hasFrameExtents(window.id());
  })) << "the window manager did not frame the window";
  Window root = None;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  ASSERT_TRUE(XGetGeometry(display, frame, &root, &x, &y, &width, &height, &border, &depth));
  const ScreenRect frameRect{x, y, x + static_cast<int>(width + 2 * border),
                             y + static_cast<int>(height + 2 * border)};
  const auto rect = platform::windowRect(window.id());
  ASSERT_TRUE(rect);
  EXPECT_EQ(*rect, frameRect) << "got " << rect->left << "," << rect->top << " to " << rect->right
                              << "," << rect->bottom << "; frame " << frameRect.left << ","
                              << frameRect.top << " to " << frameRect.right << ","
                              << frameRect.bottom;
  EXPECT_GT(rect->height(), 240) << "a frame with a title bar";
}

// The chat control: the first direct child of class "RICHEDIT", after a decoy whose instance
// name (not its class) is "RICHEDIT" and which holds a RICHEDIT of its own.
TEST(X11Windows, FindsTheFirstDirectChildByClass) {
  TestWindow table({.x = 60, .y = 60, .width = 400, .height = 300});
  table.SetUtf8Title("Table 7 - Hold'em");
  table.SetClass("table", "FoldwatchTestTable");
  TestWindow decoy({.x = 0, .y = 0, .width = 50, .height = 50, .parent = table.id()});
  decoy.SetClass("RICHEDIT", "Decoy");
  TestWindow nested({.x = 0, .y = 0, .width = 10, .height = 10, .parent = decoy.id()});
  nested.SetClass("chat", "RICHEDIT");
  TestWindow chat({.x = 50, .y = 0, .width = 50, .height = 50, .parent = table.id()});
  chat.SetClass("chat", "RICHEDIT");
  TestWindow second({.x = 100, .y = 0, .width = 50, .height = 50, .parent = table.id()});
  second.SetClass("chat", "RICHEDIT");
  table.Show();

  EXPECT_EQ(platform::findChildByClass(table.id(), "RICHEDIT") & kIdMask, chat.id());
  EXPECT_EQ(platform::findChildByClass(table.id(), "Decoy") & kIdMask, decoy.id());
  EXPECT_EQ(platform::findChildByClass(table.id(), "richedit"), platform::kNoWindow);
  EXPECT_EQ(platform::findChildByClass(table.id(), "chat"), platform::kNoWindow);
  EXPECT_EQ(platform::findChildByClass(chat.id(), "RICHEDIT"), platform::kNoWindow);
  // Among the top-level windows, once the window manager (if any) lists the table.
  ASSERT_TRUE(waitFor([&] {
    return (platform::findChildByClass(platform::kNoWindow, "FoldwatchTestTable") & kIdMask) ==
           table.id();
  }));
  EXPECT_EQ(platform::findChildByClass(platform::kNoWindow, "RICHEDIT"), platform::kNoWindow);

  const WindowHandle found = platform::findChildByClass(table.id(), "RICHEDIT");
  const WindowHandle parent = table.id();
  table.Destroy();
  EXPECT_FALSE(platform::isWindow(found));
  EXPECT_EQ(platform::findChildByClass(parent, "RICHEDIT"), platform::kNoWindow);
}

TEST(X11Windows, ReadsTheClassPartOfWmClass) {
  TestWindow table({.x = 60, .y = 60, .width = 400, .height = 300});
  TestWindow plain({.x = 0, .y = 0, .width = 50, .height = 50});
  table.SetClass("table-instance", "FoldwatchTestTable");
  EXPECT_EQ(platform::windowClass(table.id()), "FoldwatchTestTable");
  EXPECT_EQ(platform::windowClass(plain.id()), "");
  EXPECT_EQ(platform::windowClass(platform::kNoWindow), "");
  const WindowHandle handle = table.id();
  table.Destroy();
  EXPECT_EQ(platform::windowClass(handle), "");
}

// A chat of 2 MiB, as the chat reader reads it: its length, then all of it.
TEST(X11Controls, ReadsATwoMebibyteText) {
  TestWindow table({});
  TestWindow chat({.x = 0, .y = 0, .width = 50, .height = 50, .parent = table.id()});
  chat.SetClass("chat", "RICHEDIT");
  std::string text;
  for (int line = 0; text.size() < 2 * 1024 * 1024 - 100; ++line) {
    text += "Dealer: Game #" + std::to_string(line) + " starts.\r\n";
  }
  text += "\xC3\x9C";  // the end is not on a 4-byte unit
  chat.SetText(text);

  const WindowHandle control = platform::findChildByClass(table.id(), "RICHEDIT");
  ASSERT_EQ(control & kIdMask, chat.id());
  ASSERT_EQ(platform::controlTextLength(control), text.size());
  std::vector<char> buffer(2 * 1024 * 1024, 'x');
  ASSERT_LT(text.size() + 2, buffer.size());
  EXPECT_EQ(platform::controlText(control, buffer.data(), text.size() + 2), text.size());
  EXPECT_EQ(std::string(buffer.data()), text);
  EXPECT_EQ(buffer[text.size() + 2], 'x') << "written past the given size";

  // Into a smaller buffer than the text: its beginning.
  const std::size_t size = 1024 * 1024 + 3;
  EXPECT_EQ(platform::controlText(control, buffer.data(), size), size - 1);
  EXPECT_EQ(std::string(buffer.data()), text.substr(0, size - 1));
}

// Small buffers: never a byte past the given size, always a NUL when there is room for one.
TEST(X11Controls, CopiesIntoSmallBuffersWithoutOverrunning) {
  TestWindow chat({});
  const std::string text = "Dealer: Ann posts big blind [$10]\r\n";
  chat.SetText(text);
  ASSERT_EQ(platform::controlTextLength(chat.id()), text.size());
  const struct {
    std::size_t size;
    std::size_t copied;
  } cases[] = {{0, 0}, {1, 0}, {2, 1},   {3, 2},   {5, 4},
               {6, 5}, {9, 8}, {36, 35}, {37, 35}, {200, 35}};
  for (const auto& c : cases) {
    std::vector<char> buffer(c.size + 16, 'x');
    EXPECT_EQ(platform::controlText(chat.id(), buffer.data(), c.size), c.copied)
        << "buffer of " << c.size;
    if (c.size > 0) {
      EXPECT_EQ(std::string(buffer.data()), text.substr(0, c.copied)) << "buffer of " << c.size;
    }
    const std::size_t written = c.size == 0 ? 0 : c.copied + 1;
    EXPECT_EQ(std::count(buffer.begin() + static_cast<long>(written), buffer.end(), 'x'),
              static_cast<long>(buffer.size() - written))
        << "buffer of " << c.size << ": a byte past the text was touched";
  }
}

// A control without a text, with a text of another type, or gone: nothing to read.
TEST(X11Controls, EmptyTextWhenTheControlHasNoneOrHasGone) {
  TestWindow none({});
  TestWindow latin1({});
  latin1.setProperty("_RICHEDIT_TEXT", "STRING", "Dealer: Game #1 starts.\r\n");
  TestWindow gone({});
  gone.SetText("Dealer: Game #2 starts.\r\n");
  ASSERT_EQ(platform::controlTextLength(gone.id()), 25u);
  const Window goneId = gone.id();
  gone.Destroy();
  for (const WindowHandle control :
       {static_cast<WindowHandle>(none.id()), static_cast<WindowHandle>(latin1.id()),
        static_cast<WindowHandle>(goneId), platform::kNoWindow}) {
    EXPECT_EQ(platform::controlTextLength(control), 0u) << control;
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(platform::controlText(control, buffer, sizeof buffer), 0u) << control;
    EXPECT_EQ(buffer[0], '\0') << control;
  }
}

// A chat control whose text is emptied or taken away while it is watched reads as no text,
// and reads its next text again.
TEST(X11Controls, EmptyTextWhenTheTextIsEmptiedOrDeleted) {
  TestWindow table({});
  TestWindow chat({.x = 0, .y = 0, .width = 50, .height = 50, .parent = table.id()});
  chat.SetClass("chat", "RICHEDIT");
  const WindowHandle control = platform::findChildByClass(table.id(), "RICHEDIT");
  ASSERT_EQ(control & kIdMask, chat.id());
  const std::string text = "Dealer: Game #1 starts.\r\n";
  const struct {
    const char* what;
    std::function<void()> takeAway;
  } cases[] = {{"emptied", [&] { chat.SetText(""); }}, {"deleted", [&] { chat.DeleteText(); }}};
  for (const auto& c : cases) {
    chat.SetText(text);
    ASSERT_EQ(platform::controlTextLength(control), text.size()) << c.what;
    c.takeAway();
    EXPECT_EQ(platform::controlTextLength(control), 0u) << c.what;
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(platform::controlText(control, buffer, sizeof buffer), 0u) << c.what;
    EXPECT_EQ(buffer[0], '\0') << c.what;
    EXPECT_EQ(buffer[1], 'x') << c.what << ": written past the empty text";
    chat.SetText(text);
    char again[64] = {};
    EXPECT_EQ(platform::controlText(control, again, sizeof again), text.size()) << c.what;
    EXPECT_EQ(std::string(again), text) << c.what;
  }
}

TEST(X11Windows, ADestroyedWindowIsGone) {
  TestWindow window({});
  window.SetUtf8Title("Table 3 - Hold'em");
  window.Show();
  ASSERT_TRUE(waitFor([&] { return findListed(window.id()).has_value(); }));
  const WindowHandle handle = findListed(window.id())->handle;
  EXPECT_TRUE(platform::isWindow(handle));
  EXPECT_TRUE(platform::windowRect(handle));
  window.Destroy();
  EXPECT_FALSE(platform::isWindow(handle));
  EXPECT_EQ(platform::windowTitle(handle), "");
  EXPECT_FALSE(platform::windowRect(handle));
  EXPECT_FALSE(platform::isWindow(platform::kNoWindow));
  // An id that no window has had: an X error on the backend's connection, which is not fatal.
  EXPECT_FALSE(platform::isWindow(0x1fffff0));
}

// The X server gives a new client the id range of one that has gone, so the first window of
// a restarted poker client often gets the id of the closed table. The old handle must stay
// dead, and the new window must get a handle of its own.
TEST(X11Windows, AReusedIdDoesNotReviveAClosedWindow) {
  Display* test = TestDisplay::Get().display();
  const WindowSetup setup{.x = 300, .y = 300};
  Display* first = XOpenDisplay(nullptr);
  ASSERT_NE(first, nullptr);
  const auto table = std::make_unique<TestWindow>(first, setup);
  const Window id = table->id();
  table->SetUtf8Title("Table 1 - Hold'em");
  table->Show();
  ASSERT_TRUE(waitFor([&] { return findListed(id).has_value(); }));
  const WindowHandle closed = findListed(id)->handle;
  ASSERT_TRUE(platform::isWindow(closed));
  ASSERT_EQ(platform::windowTitle(closed), "Table 1 - Hold'em");

  // The client ends, its windows go with it; once the id is free, a new client starts.
  table->Forget();
  XCloseDisplay(first);
  ASSERT_TRUE(waitFor([&] {
    XWindowAttributes attributes;
    return !XGetWindowAttributes(test, id, &attributes);
  }));
  Display* second = XOpenDisplay(nullptr);
  ASSERT_NE(second, nullptr);
  std::vector<std::unique_ptr<TestWindow>> windows;
  while (windows.size() < 8 && (windows.empty() || windows.back()->id() < id)) {
    windows.push_back(std::make_unique<TestWindow>(second, setup));
  }
  if (windows.back()->id() != id) {
    windows.clear();
    XCloseDisplay(second);
    GTEST_SKIP() << "the server gave the new client other ids; no id to reuse";
  }
  TestWindow& reborn = *windows.back();
  reborn.SetUtf8Title("Table 2 - Hold'em");
  reborn.Show();
  XWindowAttributes attributes;
  ASSERT_TRUE(XGetWindowAttributes(test, id, &attributes)) << "the id names a window again";

  EXPECT_FALSE(platform::isWindow(closed));
  EXPECT_EQ(platform::windowTitle(closed), "");
  EXPECT_FALSE(platform::windowRect(closed));
  EXPECT_EQ(platform::findChildByClass(closed, "RICHEDIT"), platform::kNoWindow);

  ASSERT_TRUE(waitFor([&] {
    const auto entry = findListed(id);
    return entry && entry->title == "Table 2 - Hold'em";
  }));
  const WindowHandle fresh = findListed(id)->handle;
  EXPECT_NE(fresh, closed);
  EXPECT_EQ(fresh & kIdMask, id);
  EXPECT_TRUE(platform::isWindow(fresh));
  EXPECT_EQ(platform::windowTitle(fresh), "Table 2 - Hold'em");
  EXPECT_FALSE(platform::isWindow(closed)) << "still dead after the new one was seen";

  windows.clear();
  XCloseDisplay(second);
  ASSERT_TRUE(waitFor([&] { return !XGetWindowAttributes(test, id, &attributes); }));
  EXPECT_FALSE(platform::isWindow(fresh));
}

// X errors on the tests' own connection reach the tests' handler, installed before the
// backend's: the backend passes on what is not its own.
TEST(X11Errors, ErrorsOfOtherConnectionsReachTheirOwnHandler) {
  EXPECT_FALSE(platform::isWindow(0x1fffff1));  // the backend's handler is installed by now
  TestDisplay& test = TestDisplay::Get();
  const unsigned long before = test.errors();
  XWindowAttributes attributes;
  EXPECT_FALSE(XGetWindowAttributes(test.display(), 0x1fffff1, &attributes));
  EXPECT_EQ(test.errors(), before + 1);
}

// The screen's pixels, as drawn; a window no window manager moves.
class X11Capture : public testing::Test {
 protected:
  static platform::RgbImage expected(
      int width, int height, const std::function<std::array<std::uint8_t, 3>(int, int)>& at) {
    platform::RgbImage image(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto rgb = at(x, y);
        std::copy(rgb.begin(), rgb.end(), image.at(x, y));
      }
    }
    return image;
  }
  // Compares whole images and reports the first differing pixel.
  static testing::AssertionResult samePixels(const platform::RgbImage& actual,
                                             const platform::RgbImage& wanted) {
    if (actual.width != wanted.width || actual.height != wanted.height) {
      return testing::AssertionFailure() << "size " << actual.width << "x" << actual.height
                                         << ", wanted " << wanted.width << "x" << wanted.height;
    }
    for (int y = 0; y < wanted.height; ++y) {
      for (int x = 0; x < wanted.width; ++x) {
        if (!std::equal(wanted.at(x, y), wanted.at(x, y) + 3, actual.at(x, y))) {
          return testing::AssertionFailure()
                 << "pixel (" << x << ", " << y << ") is " << int{actual.at(x, y)[0]} << ","
                 << int{actual.at(x, y)[1]} << "," << int{actual.at(x, y)[2]} << ", wanted "
                 << int{wanted.at(x, y)[0]} << "," << int{wanted.at(x, y)[1]} << ","
                 << int{wanted.at(x, y)[2]};
        }
      }
    }
    return testing::AssertionSuccess();
  }
};

TEST_F(X11Capture, CapturesWhatWasDrawn) {
  TestDisplay& test = TestDisplay::Get();
  // A felt-green table with a white card and a red mark on it, at a place no other test uses.
  TestWindow window({.x = 700,
                     .y = 500,
                     .width = 120,
                     .height = 80,
                     .background = test.pixel(0, 128, 0),
                     .overrideRedirect = true});
  window.Show();
  window.Fill(test.pixel(255, 255, 255), 10, 20, 30, 40);
  window.Fill(test.pixel(255, 0, 0), 15, 25, 5, 7);
  window.Fill(test.pixel(1, 2, 3), 119, 79, 1, 1);
  const auto drawn = [](int x, int y) -> std::array<std::uint8_t, 3> {
    if (x == 119 && y == 79) return {1, 2, 3};
    if (x >= 15 && x < 20 && y >= 25 && y < 32) return {255, 0, 0};
    if (x >= 10 && x < 40 && y >= 20 && y < 60) return {255, 255, 255};
    return {0, 128, 0};
  };
  using platform::x11::CaptureMethod;
  for (const CaptureMethod method : {CaptureMethod::kAutomatic, CaptureMethod::kGetImage}) {
    SCOPED_TRACE(method == CaptureMethod::kAutomatic ? "XShm" : "XGetImage");
    // Twice: the first shared-memory capture sets up the segment, the second reuses it.
    for (int round = 0; round < 2; ++round) {
      const auto whole = platform::x11::captureScreenWith({700, 500, 820, 580}, method);
      EXPECT_TRUE(samePixels(whole, expected(120, 80, drawn)));
    }
    // A part, larger than the last one: the segment grows.
    const auto part = platform::x11::captureScreenWith({712, 522, 720, 534}, method);
    EXPECT_TRUE(
        samePixels(part, expected(8, 12, [&](int x, int y) { return drawn(x + 12, y + 22); })));
  }
  EXPECT_TRUE(samePixels(platform::captureScreen({700, 500, 820, 580}), expected(120, 80, drawn)));
}

// The parts of a rectangle beyond the screen's edges are black, and the rest is in its place.
TEST_F(X11Capture, OffScreenPartsAreBlackAndNothingShifts) {
  TestDisplay& test = TestDisplay::Get();
  const int w = test.width();
  const int h = test.height();
  const std::array<std::uint8_t, 3> black{0, 0, 0};
  const std::array<std::uint8_t, 3> blue{0, 0, 255};
  const std::array<std::uint8_t, 3> yellow{255, 255, 0};
  // Blue windows in the top-left and bottom-right corners, each with a yellow pixel in its
  // corner nearest the screen's middle.
  TestWindow topLeft({.x = 0,
                      .y = 0,
                      .width = 40,
                      .height = 30,
                      .background = test.pixel(0, 0, 255),
                      .overrideRedirect = true});
  TestWindow bottomRight({.x = w - 40,
                          .y = h - 30,
                          .width = 40,
                          .height = 30,
                          .background = test.pixel(0, 0, 255),
                          .overrideRedirect = true});
  topLeft.Show();
  bottomRight.Show();
  topLeft.Fill(test.pixel(255, 255, 0), 39, 29, 1, 1);
  bottomRight.Fill(test.pixel(255, 255, 0), 0, 0, 1, 1);

  const struct {
    const char* name;
    ScreenRect rect;
    std::function<std::array<std::uint8_t, 3>(int, int)> at;  // in the screen's coordinates
  } cases[] = {
      {"over the top-left corner",
       {-10, -5, 40, 30},
       [&](int x, int y) { return x < 0 || y < 0 ? black : (x == 39 && y == 29 ? yellow : blue); }},
      {"over the bottom-right corner",
       {w - 40, h - 30, w + 25, h + 15},
       [&](int x, int y) {
         return x >= w || y >= h ? black : (x == w - 40 && y == h - 30 ? yellow : blue);
       }},
      {"left of the screen", {-30, 0, -10, 10}, [&](int, int) { return black; }},
      {"below the screen", {0, h, 5, h + 5}, [&](int, int) { return black; }},
  };
  for (const auto& c : cases) {
    const auto image = platform::captureScreen(c.rect);
    EXPECT_TRUE(samePixels(
        image, expected(c.rect.width(), c.rect.height(),
                        [&](int x, int y) { return c.at(c.rect.left + x, c.rect.top + y); })))
        << c.name;
  }
}

TEST_F(X11Capture, EmptyForAnEmptyOrInvertedRectangle) {
  const ScreenRect cases[] = {
      {10, 10, 10, 20},
      {10, 10, 20, 10},
      {20, 10, 10, 20},
      {10, 20, 20, 10},
      {-2147483647 - 1, 0, 2147483647, 10},  // wider than any screen: refused, not allocated
  };
  for (const auto& rect : cases) {
    EXPECT_TRUE(platform::captureScreen(rect).empty())
        << rect.left << "," << rect.top << " to " << rect.right << "," << rect.bottom;
  }
}

// Pixel formats other than the usual 32-bit one, converted through the masks; images made
// here, no server needed.
TEST(X11PixelFormats, ConvertsThroughTheMasks) {
  struct Pixel {
    unsigned long value;
    std::array<std::uint8_t, 3> rgb;
  };
  const struct {
    const char* name;
    int depth;
    int bitsPerPixel;
    int byteOrder;
    unsigned long red, green, blue;
    std::vector<Pixel> pixels;
  } cases[] = {
      {"16-bit 5-6-5",
       16,
       16,
       LSBFirst,
       0xf800,
       0x07e0,
       0x001f,
       {{0xf800, {255, 0, 0}},
        {0x07e0, {0, 255, 0}},
        {0x001f, {0, 0, 255}},
        {0x8410, {132, 130, 132}},
        {0xffff, {255, 255, 255}},
        {0, {0, 0, 0}}}},
      {"16-bit 5-6-5, most significant byte first",
       16,
       16,
       MSBFirst,
       0xf800,
       0x07e0,
       0x001f,
       {{0xf800, {255, 0, 0}}, {0x0821, {8, 4, 8}}}},
      {"15-bit 5-5-5",
       15,
       16,
       LSBFirst,
       0x7c00,
       0x03e0,
       0x001f,
       {{0x7c00, {255, 0, 0}},
        {0x03e0, {0, 255, 0}},
        {0x001f, {0, 0, 255}},
        {0x4210, {132, 132, 132}}}},
      {"24-bit in 3 bytes",
       24,
       24,
       MSBFirst,
       0xff0000,
       0x00ff00,
       0x0000ff,
       {{0x123456, {0x12, 0x34, 0x56}}, {0xfedcba, {0xfe, 0xdc, 0xba}}}},
      {"24-bit, blue in the high byte",
       24,
       32,
       LSBFirst,
       0x0000ff,
       0x00ff00,
       0xff0000,
       {{0x563412, {0x12, 0x34, 0x56}}}},
      {"24-bit in 4 bytes",
       24,
       32,
       LSBFirst,
       0xff0000,
       0x00ff00,
       0x0000ff,
       {{0x123456, {0x12, 0x34, 0x56}}, {0xff000000 | 0x00ff00, {0, 255, 0}}}},
      {"24-bit in 4 bytes, most significant byte first",
       24,
       32,
       MSBFirst,
       0xff0000,
       0x00ff00,
       0x0000ff,
       {{0x123456, {0x12, 0x34, 0x56}}}},
      {"30-bit 10-10-10",
       30,
       32,
       LSBFirst,
       0x3ff00000,
       0x000ffc00,
       0x000003ff,
       {{0x3ff00000, {255, 0, 0}}, {512 << 10, {0, 128, 0}}, {0x3ff, {0, 0, 255}}}},
  };
  for (const auto& c : cases) {
    const int width = static_cast<int>(c.pixels.size());
    const int bytesPerPixel = c.bitsPerPixel / 8;
    std::vector<char> data(static_cast<std::size_t>(width * bytesPerPixel + 4));
    for (int i = 0; i < width; ++i) {
      for (int b = 0; b < bytesPerPixel; ++b) {
        const int shift = c.byteOrder == LSBFirst ? 8 * b : 8 * (bytesPerPixel - 1 - b);
        data[static_cast<std::size_t>(i * bytesPerPixel + b)] =
            static_cast<char>((c.pixels[static_cast<std::size_t>(i)].value >> shift) & 0xff);
      }
    }
    XImage image{};
    image.width = width;
    image.height = 1;
    image.format = ZPixmap;
    image.data = data.data();
    image.byte_order = c.byteOrder;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = MSBFirst;
    image.bitmap_pad = 32;
    image.depth = c.depth;
    image.bits_per_pixel = c.bitsPerPixel;
    image.bytes_per_line = static_cast<int>(data.size());
    image.red_mask = c.red;
    image.green_mask = c.green;
    image.blue_mask = c.blue;
    ASSERT_TRUE(XInitImage(&image)) << c.name;

    // Placed one pixel in from the corner of a larger picture, whose other pixels stay.
    platform::RgbImage out(width + 2, 3, 7, 7, 7);
    ASSERT_TRUE(platform::x11::copyPixels(image, out, 1, 1)) << c.name;
    for (int i = 0; i < width; ++i) {
      const auto& want = c.pixels[static_cast<std::size_t>(i)].rgb;
      EXPECT_TRUE(std::equal(want.begin(), want.end(), out.at(i + 1, 1)))
          << c.name << ", pixel " << std::hex << c.pixels[static_cast<std::size_t>(i)].value
          << std::dec << ": got " << int{out.at(i + 1, 1)[0]} << "," << int{out.at(i + 1, 1)[1]}
          << "," << int{out.at(i + 1, 1)[2]};
    }
    const auto untouched = std::count(out.pixels.begin(), out.pixels.end(), 7);
    EXPECT_EQ(untouched, static_cast<long>(out.pixels.size()) - 3 * width) << c.name;

    // No room there: nothing is written.
    platform::RgbImage small(width, 1, 7, 7, 7);
    EXPECT_FALSE(platform::x11::copyPixels(image, small, 1, 0)) << c.name;
    EXPECT_EQ(std::count(small.pixels.begin(), small.pixels.end(), 7),
              static_cast<long>(small.pixels.size()))
        << c.name;
  }
}

TEST(X11PixelFormats, RefusesAColourMappedImage) {
  char data[4] = {1, 2, 3, 4};
  XImage image{};
  image.width = 4;
  image.height = 1;
  image.format = ZPixmap;
  image.data = data;
  image.byte_order = LSBFirst;
  image.bitmap_unit = 8;
  image.bitmap_bit_order = MSBFirst;
  image.bitmap_pad = 8;
  image.depth = 8;
  image.bits_per_pixel = 8;
  image.bytes_per_line = 4;
  ASSERT_TRUE(XInitImage(&image));
  platform::RgbImage out(4, 1);
  EXPECT_FALSE(platform::x11::copyPixels(image, out, 0, 0));
}

// Any thread: the chat reader, the link worker and the GUI thread call at the same time.
TEST(X11Threads, CallsFromSeveralThreadsAtOnce) {
  TestDisplay& test = TestDisplay::Get();
  TestWindow table({.x = 900,
                    .y = 100,
                    .width = 60,
                    .height = 40,
                    .background = test.pixel(0, 0, 255),
                    .overrideRedirect = true});
  TestWindow chat({.x = 0, .y = 0, .width = 10, .height = 10, .parent = table.id()});
  chat.SetClass("chat", "RICHEDIT");
  chat.SetText("Dealer: Game #9 starts.\r\n");
  table.Show();
  std::atomic<int> failures{0};
  const auto reader = [&] {
    for (int i = 0; i < 200; ++i) {
      const WindowHandle control = platform::findChildByClass(table.id(), "RICHEDIT");
      char buffer[64];
      if ((control & kIdMask) != chat.id() ||
          platform::controlText(control, buffer, sizeof buffer) != 25) {
        ++failures;
      }
    }
  };
  const auto scanner = [&] {
    for (int i = 0; i < 200; ++i) {
      const auto image = platform::captureScreen({900, 100, 960, 140});
      if (image.width != 60 || image.at(30, 20)[2] != 255 || !platform::isWindow(table.id()))
        ++failures;
    }
  };
  std::thread a(reader);
  std::thread b(scanner);
  std::thread c(reader);
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
