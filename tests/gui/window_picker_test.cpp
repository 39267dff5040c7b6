// The window picker against real top-level windows that the test opens on its own X
// connection: which titles qualify, the automatic choice, the "Choose window" list, a choice
// by click, and how the picker's use holds the automatic choice off until it is closed.
// The picker is one per process, so the cases run in order as one story.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/windows.h"
#include "tests/support/gui_test_support.h"
#include "watch/watched_window.h"
#include "watch/window_picker.h"

namespace watch {
namespace {

// A mapped top-level window with a UTF-8 title, on the test's own connection.
class TitledWindow {
 public:
  // The title goes into both the UTF-8 _NET_WM_NAME property and the classic WM_NAME, so it can be
  // read either way. XSync makes the server create and map the window before the constructor
  // returns.
  TitledWindow(Display* display, const std::string& title) : m_display(display) {
    m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 900, 10, 120, 80, 0, 0, 0);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, m_window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XStoreName(display, m_window, title.c_str());
    XMapWindow(display, m_window);
    XSync(display, False);
  }
  ~TitledWindow() { Close(); }
  // Destroys the window and waits until the system no longer lists it (a window manager
  // drops it from its client list a moment later).
  void Close() {
    // A zero handle means the window is already closed, so the destructor does nothing after an
    // explicit Close().
    if (m_window == 0) return;
    // The handle is copied before m_window is zeroed because the pump's predicate needs it
    // afterwards.
    const platform::WindowHandle closed = m_window;
    XDestroyWindow(m_display, m_window);
    XSync(m_display, False);
    m_window = 0;
    // The expectation fails the case if the window is still listed after PumpUntil's timeout, but
    // the case goes on.
    EXPECT_TRUE(guitest::PumpUntil([closed] {
      for (const auto& listed : platform::enumerateTopLevelWindows()) {
        if (listed.handle == closed) return false;
      }
      return true;
    }));
  }
  platform::WindowHandle handle() const { return m_window; }

 private:
  Display* m_display;
  Window m_window = 0;
};

// The X connection and the frame live for the whole suite. The picker is fetched again in each
// SetUp, and windows opened by a case are closed by their destructors when it ends, so a later
// case does not see them.
class WindowPickerTest : public testing::Test {
 protected:
  // nullptr means the display named by the DISPLAY variable; this connection is separate from the
  // toolkit's own.
  static void SetUpTestSuite() {
    s_display = XOpenDisplay(nullptr);
    // The picker retitles the application's top window, the main frame in the program.
    s_frame = new wxFrame(nullptr, wxID_ANY, "Foldwatch");
    wxTheApp->SetTopWindow(s_frame);
  }
  static void TearDownTestSuite() {
    // The top-window pointer is cleared before the frame is destroyed, so the application does not
    // keep pointing at it.
    wxTheApp->SetTopWindow(nullptr);
    s_frame->Destroy();
    XCloseDisplay(s_display);
  }
  void SetUp() override {
    // If the display could not be opened, every case stops here.
    ASSERT_NE(s_display, nullptr);
    m_picker = GetWindowPicker();
    ASSERT_NE(m_picker, nullptr);
  }

  // Returns only once enumeration lists the new window, so AutoPick and the picker's list can see
  // it at once.
  std::unique_ptr<TitledWindow> open(const std::string& title) {
    auto window = std::make_unique<TitledWindow>(s_display, title);
    // Listed once the backend sees it mapped.
    EXPECT_TRUE(guitest::PumpUntil([&] {
      for (const auto& listed : platform::enumerateTopLevelWindows()) {
        if (listed.handle == window->handle()) return true;
      }
      return false;
    }));
    return window;
  }

  static std::string frameTitle() { return s_frame->GetTitle().utf8_string(); }

  // Reads column 0 of each row; column 1 has width zero and is not shown.
  std::vector<std::string> listedTitles() const {
    std::vector<std::string> titles;
    for (int row = 0; row < m_picker->Grid()->GetNumberRows(); ++row) {
      titles.push_back(m_picker->Grid()->GetCellValue(row, 0).utf8_string());
    }
    return titles;
  }

  // The ASSERT returns only from this helper, not from the calling case. The wait ends once the
  // picker reports both open and choosing.
  void showPicker() {
    m_picker->Show(true);
    m_picker->Raise();
    ASSERT_TRUE(guitest::PumpUntil([&] { return m_picker->IsOpen() && m_picker->IsChoosing(); }));
  }
  // The click event is built by hand and processed synchronously on the grid's own handler, so a
  // choice is visible on return. Hiding the picker happens later, through the event pump.
  void clickRow(int row) {
    wxGridEvent click(m_picker->Grid()->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, m_picker->Grid(), row,
                      0);
    m_picker->Grid()->GetEventHandler()->ProcessEvent(click);
  }
  // Closing must also end the choosing state, which is what lets AutoPick choose again.
  void closePicker() {
    m_picker->Close();
    ASSERT_TRUE(guitest::PumpUntil([&] { return !m_picker->IsShown(); }));
    EXPECT_FALSE(m_picker->IsChoosing());
  }

  static Display* s_display;
  static wxFrame* s_frame;
  WindowPicker* m_picker = nullptr;
};

Display* WindowPickerTest::s_display = nullptr;
wxFrame* WindowPickerTest::s_frame = nullptr;

// From these cases: a title containing "Hold" qualifies, even "Hold" alone. Lower-case "hold'em",
// an empty title and a title beginning with the program's own "Foldwatch - " do not.
TEST(WindowPickerRules, TableTitles) {
  EXPECT_TRUE(IsTableTitle("Table 12 - Hold'em - Limit"));
  EXPECT_TRUE(IsTableTitle("Hold"));
  EXPECT_FALSE(IsTableTitle("Lobby"));
  EXPECT_FALSE(IsTableTitle("Foldwatch - Table 12 - Hold'em"));
  EXPECT_FALSE(IsTableTitle("hold'em table"));
  EXPECT_FALSE(IsTableTitle(""));
}

// A zero row-label size and a zero width for column 1 leave only column 0 visible, 299 pixels
// wide.
TEST_F(WindowPickerTest, PickerWindowLayout) {
  EXPECT_EQ(m_picker->GetTitle(), "Choose window");
  EXPECT_EQ(m_picker->GetName(), "pickwindow");
  EXPECT_EQ(m_picker->GetSize(), wxSize(300, 250));
  EXPECT_FALSE(m_picker->IsShown());
  wxGrid* grid = m_picker->Grid();
  EXPECT_EQ(grid->GetParent()->GetName(), "pick panel");
  EXPECT_EQ(grid->GetNumberCols(), 2);
  EXPECT_EQ(grid->GetRowLabelSize(), 0);
  EXPECT_EQ(grid->GetColLabelValue(0), "Window to watch");
  EXPECT_EQ(grid->GetColSize(0), 299);
  EXPECT_EQ(grid->GetColSize(1), 0);
  EXPECT_EQ(GetWindowPicker(), m_picker) << "one picker per process";
}

TEST_F(WindowPickerTest, AutoPickChoosesTheOneTableAndRetitlesTheFrame) {
  const auto lobby = open("Lobby");
  const auto own = open("Foldwatch - Table 12 - Hold'em");
  const auto lower = open("hold'em table");
  // The global is reset first so the expectation reflects only this AutoPick call, not a choice
  // left from an earlier case.
  watchedWindow = platform::kNoWindow;
  m_picker->AutoPick();
  EXPECT_EQ(watchedWindow.load(), platform::kNoWindow) << "nothing qualifies";
  // With no qualifying window, the frame title keeps the "Foldwatch - " prefix with nothing after
  // it.
  EXPECT_TRUE(guitest::PumpUntil([] { return frameTitle() == "Foldwatch - "; }));

  const auto table = open("Table 12 - Hold'em - Limit");
  m_picker->AutoPick();
  EXPECT_EQ(watchedWindow.load(), table->handle());
  EXPECT_TRUE(guitest::PumpUntil([] {
    return frameTitle() == "Foldwatch - Table 12 - Hold'em - Limit";
  })) << frameTitle();
}

// The lobby is left out of the list, and the later window B comes first, so row 1 is A.
TEST_F(WindowPickerTest, ListShowsLaterWindowsFirstAndAClickChooses) {
  const auto a = open("Table A - Hold'em");
  const auto b = open("Table B - Hold'em");
  const auto lobby = open("Lobby");
  showPicker();
  EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Table B - Hold'em", "Table A - Hold'em"}));
  EXPECT_TRUE(m_picker->Grid()->IsReadOnly(0, 0));

  clickRow(1);
  EXPECT_EQ(watchedWindow.load(), a->handle());
  EXPECT_TRUE(guitest::PumpUntil([&] { return !m_picker->IsShown(); }));
  // A choice by click shows "--" after the program name, where an automatic choice shows "-".
  EXPECT_TRUE(guitest::PumpUntil([] { return frameTitle() == "Foldwatch -- Table A - Hold'em"; }))
      << frameTitle();

  // The choice by hand stands, even after its window closes, until the picker is closed.
  EXPECT_TRUE(m_picker->IsChoosing());
  // Saved because Close() zeroes the handle.
  const platform::WindowHandle closed = a->handle();
  a->Close();
  // The chosen window no longer exists, yet AutoPick keeps it while the picker is still choosing.
  EXPECT_FALSE(platform::isWindow(watchedWindow.load()));
  m_picker->AutoPick();
  EXPECT_EQ(watchedWindow.load(), closed);

  // Showing the picker again lists only B. Closing it keeps the old choice but ends choosing, so
  // the next AutoPick moves to B.
  showPicker();
  EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Table B - Hold'em"}));
  closePicker();
  EXPECT_EQ(watchedWindow.load(), closed) << "closing the picker chooses nothing";
  m_picker->AutoPick();
  EXPECT_EQ(watchedWindow.load(), b->handle());
}

// Rows are listed later-first, and row 1 is the first window, yet both rows choose the second one.
// That means a click resolves to a window by its title, not by its row.
TEST_F(WindowPickerTest, TwoWindowsOfOneTitleBothChooseTheLaterOne) {
  const auto first = open("Table 9 - Hold'em");
  const auto second = open("Table 9 - Hold'em");
  showPicker();
  ASSERT_EQ(listedTitles(), (std::vector<std::string>{"Table 9 - Hold'em", "Table 9 - Hold'em"}));
  for (int row : {0, 1}) {
    // The first click hides the picker, so it is shown again before the second click.
    if (!m_picker->IsShown()) showPicker();
    clickRow(row);
    EXPECT_EQ(watchedWindow.load(), second->handle()) << "row " << row;
  }
  closePicker();
}

// Showing and closing the picker without a click changes neither the watched window nor the title.
TEST_F(WindowPickerTest, OpeningAndClosingChangesNeitherChoiceNorTitle) {
  const auto table = open("Table 3 - Hold'em");
  m_picker->AutoPick();
  const platform::WindowHandle chosen = watchedWindow.load();
  ASSERT_TRUE(guitest::PumpUntil([] { return frameTitle() == "Foldwatch - Table 3 - Hold'em"; }));
  showPicker();
  closePicker();
  EXPECT_EQ(watchedWindow.load(), chosen);
  EXPECT_EQ(frameTitle(), "Foldwatch - Table 3 - Hold'em");
}

TEST_F(WindowPickerTest, LongTitlesAreCut) {
  // That is 3004 characters. The expected titles keep the first 1023 after an automatic choice and
  // the first 2047 after a click.
  const std::string title = "Hold" + std::string(3000, 'x');
  const auto table = open(title);
  m_picker->AutoPick();
  EXPECT_EQ(watchedWindow.load(), table->handle());
  EXPECT_TRUE(
      guitest::PumpUntil([&] { return frameTitle() == "Foldwatch - " + title.substr(0, 1023); }));
  showPicker();
  ASSERT_EQ(listedTitles().size(), 1u);
  clickRow(0);
  EXPECT_TRUE(
      guitest::PumpUntil([&] { return frameTitle() == "Foldwatch -- " + title.substr(0, 2047); }));
  // Showing and closing the picker ends the choosing state left by the click, because the picker
  // outlives this case.
  showPicker();
  closePicker();
}

}  // namespace
}  // namespace watch
