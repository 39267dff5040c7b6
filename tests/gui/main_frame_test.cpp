// The real main frame, opened by the program's start-up sequence. Its destruction ends the
// process with status 1, so the frame's tests run in a child process of this test program
// (filtered to the MainFrameInChild suite, with its own settings directory); the parent
// checks the child's test report and that the child ended with status 1 when the program's
// end destroyed the frame.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_app.h"
#include "app/main_frame.h"
#include "app/results_list.h"
#include "app/settings.h"
#include "table/canvas.h"
#include "tests/gui/gui_test_support.h"

extern char** environ;

namespace app {
namespace {

// Set in the child's environment: "0" or "1", the check mark "Always on &Top" should show.
constexpr const char* kChildVariable = "FOLDWATCH_FRAME_TEST_EXPECT_ON_TOP";

// The frame of this (child) process, opened once by the start-up sequence.
MainFrame* frame() {
  static MainFrame* opened = StartUp(*wxTheApp);
  return opened;
}

class MainFrameInChild : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs in a child process only";
    ASSERT_NE(frame(), nullptr);
    guitest::TakeLoggedProblems();
  }
  void TearDown() override {
    if (std::getenv(kChildVariable) != nullptr) {
      EXPECT_EQ(guitest::TakeLoggedProblems(), std::vector<std::string>{});
    }
  }
};

struct MenuRow {
  int id;  // wxID_SEPARATOR for a separator
  const char* label;
  wxItemKind kind;
};

TEST_F(MainFrameInChild, MenusHaveTheirLabelsIdsAndKindsInOrder) {
  const std::vector<std::pair<const char*, std::vector<MenuRow>>> expected = {
      {"&File",
       {{ID_ABOUT, "&About", wxITEM_NORMAL},
        {wxID_SEPARATOR, "", wxITEM_SEPARATOR},
        {ID_ALWAYS_ON_TOP, "Always on &Top", wxITEM_CHECK},
        {ID_AI_ADVICE, "BETA: Get AI advice WARNING sends card data", wxITEM_CHECK},
        {wxID_SEPARATOR, "", wxITEM_SEPARATOR},
        {ID_QUIT, "E&xit\tAlt-X", wxITEM_NORMAL}}},
      {"&Actions",
       {{ID_DEAL_RANDOM, "Deal Random Cards\tAlt-D", wxITEM_NORMAL},
        {ID_CLEAR_CARDS, "Clear cards\tAlt-C", wxITEM_NORMAL},
        {wxID_SEPARATOR, "", wxITEM_SEPARATOR},
        {ID_CALCULATE, "Calculate hands\tAlt-H", wxITEM_NORMAL}}},
      {"&Help",
       {{ID_ABOUT, "&About", wxITEM_NORMAL},
        {ID_HOME_PAGE, "&Goto Chipsentinel.example", wxITEM_NORMAL},
        {ID_FEEDBACK, "Leave &FeedBack", wxITEM_NORMAL}}},
  };
  wxMenuBar* bar = frame()->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), expected.size());
  for (size_t m = 0; m < expected.size(); ++m) {
    SCOPED_TRACE(expected[m].first);
    EXPECT_EQ(bar->GetMenuLabel(m).utf8_string(), expected[m].first);
    const wxMenuItemList& items = bar->GetMenu(m)->GetMenuItems();
    ASSERT_EQ(items.size(), expected[m].second.size());
    size_t i = 0;
    for (const wxMenuItem* item : items) {
      const MenuRow& row = expected[m].second[i++];
      EXPECT_EQ(item->GetKind(), row.kind) << i;
      if (row.kind == wxITEM_SEPARATOR) continue;
      EXPECT_EQ(item->GetId(), row.id) << i;
      EXPECT_EQ(item->GetItemLabel().utf8_string(), row.label) << i;
      EXPECT_EQ(item->GetHelp(), "") << i;
    }
  }
}

TEST_F(MainFrameInChild, CheckMarksAndStyleFollowTheStoredSettings) {
  const bool onTop = std::string(std::getenv(kChildVariable)) == "1";
  wxMenuBar* bar = frame()->GetMenuBar();
  EXPECT_EQ(bar->IsChecked(ID_ALWAYS_ON_TOP), onTop);
  EXPECT_FALSE(bar->IsChecked(ID_AI_ADVICE));
  EXPECT_EQ(frame()->HasFlag(wxSTAY_ON_TOP), onTop);
  // Start-up writes the value back unchanged: 7 stays 7, a missing key becomes 0.
  EXPECT_EQ(GetSettings().ReadInt("AlwaysOnTop", -1), onTop ? 7 : 0);
  EXPECT_EQ(GetSettings().ReadInt("NetWindow", -1), -1);
}

TEST_F(MainFrameInChild, ResultsListFillsTheClientAreaBelowTheTopHundredPixels) {
  const std::vector<wxSize> frameSizes = {{400, 600}, {520, 450}, {400, 600}};
  for (const wxSize& size : frameSizes) {
    SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
    frame()->SetSize(size);
    ResultsList* list = GetResultsList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetId(), ID_RESULTS_LIST);
    const auto laidOut = [&] {
      const wxSize client = frame()->GetClientSize();
      return table::TheCanvas()->GetRect() == wxRect(wxPoint(0, 0), client) &&
             list->GetRect() == wxRect(0, 100, client.x, client.y - 100);
    };
    EXPECT_TRUE(guitest::PumpUntil(laidOut, std::chrono::seconds(5)))
        << "canvas " << table::TheCanvas()->GetRect().width << " x "
        << table::TheCanvas()->GetRect().height << ", list at y " << list->GetRect().y << " height "
        << list->GetRect().height;
  }
}

TEST_F(MainFrameInChild, ControlRowStaysAboveTheCardSlots) {
  auto* seat = wxDynamicCast(table::TheCanvas()->FindWindow(ID_SEAT_CHOICE), wxComboBox);
  ASSERT_NE(seat, nullptr);
  EXPECT_EQ(seat->GetValue(), "Choose Seat");
  ASSERT_EQ(seat->GetCount(), 10u);
  EXPECT_EQ(seat->GetString(0), "Seat #1");
  EXPECT_EQ(seat->GetString(9), "Seat #10");
  for (wxWindow* child : table::TheCanvas()->GetChildren()) {
    if (child == GetResultsList()) continue;
    const bool isSlot = child->GetRect().y >= 25;
    if (!isSlot) {
      EXPECT_LE(child->GetRect().GetBottom(), 24) << child->GetLabel().utf8_string();
    }
  }
}

TEST_F(MainFrameInChild, ChoosingASeatNeverQuitsAndGivesTheSeatNumber) {
  auto* seat = wxDynamicCast(table::TheCanvas()->FindWindow(ID_SEAT_CHOICE), wxComboBox);
  ASSERT_NE(seat, nullptr);
  EXPECT_EQ(frame()->GetChosenSeat(), 0);
  for (const int index : {9, 0, 4}) {
    seat->SetSelection(index);
    // What the combo box sends when the user picks an item; the quit command shares id 1.
    wxCommandEvent picked(wxEVT_COMBOBOX, ID_SEAT_CHOICE);
    picked.SetEventObject(seat);
    picked.SetInt(index);
    seat->GetEventHandler()->ProcessEvent(picked);
    wxCommandEvent typed(wxEVT_TEXT, ID_SEAT_CHOICE);
    typed.SetEventObject(seat);
    seat->GetEventHandler()->ProcessEvent(typed);
    EXPECT_FALSE(frame()->IsBeingDeleted());
    EXPECT_TRUE(frame()->IsShown());
    EXPECT_EQ(frame()->GetChosenSeat(), index + 1);
  }
}

TEST_F(MainFrameInChild, AboutOpensModallyAndOkClosesIt) {
  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE(use);
    std::vector<std::string> texts;
    bool sawModal = false;
    wxTimer watcher;
    watcher.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = wxDynamicCast(window, wxDialog);
        if (dialog == nullptr || !dialog->IsModal() || dialog->GetTitle() != "About") continue;
        sawModal = true;
        wxButton* ok = nullptr;
        for (wxWindow* child : dialog->GetChildren()) {
          if (auto* text = wxDynamicCast(child, wxStaticText)) {
            texts.push_back(text->GetLabel().utf8_string());
          }
          if (auto* button = wxDynamicCast(child, wxButton); button && button->GetLabel() == "OK") {
            ok = button;
          }
        }
        watcher.Stop();
        ASSERT_NE(ok, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, ok->GetId());
        click.SetEventObject(ok);
        ok->GetEventHandler()->ProcessEvent(click);
        return;
      }
    });
    watcher.Start(20);
    wxCommandEvent about(wxEVT_MENU, ID_ABOUT);
    frame()->GetEventHandler()->ProcessEvent(about);  // returns when the modal loop ends
    watcher.Stop();
    EXPECT_TRUE(sawModal);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "\nFoldwatch");
    EXPECT_EQ(texts[2], "VERSION 0.2");
  }
}

// ---- The parent's side ----

struct ChildRun {
  int exitStatus = -1;
  std::string report;
};

ChildRun runFrameTestsInChild(const std::filesystem::path& configHome, const char* expectOnTop) {
  const std::filesystem::path reportPath = configHome / "report.json";
  std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=MainFrameInChild.*",
                                   "--gtest_output=json:" + reportPath.string()};
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!text.starts_with("XDG_CONFIG_HOME=") && !text.starts_with(kChildVariable)) {
      env.push_back(text);
    }
  }
  env.push_back("XDG_CONFIG_HOME=" + configHome.string());
  env.push_back(std::string(kChildVariable) + "=" + expectOnTop);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ChildRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) {
    return run;
  }
  int status = 0;
  const bool ended = guitest::PumpUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                                        std::chrono::seconds(120));
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return run;
  }
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  std::ifstream in(reportPath);
  std::stringstream text;
  text << in.rdbuf();
  run.report = text.str();
  return run;
}

struct StoreCase {
  const char* name;
  const char* storedFile;  // contents of Foldwatch.conf before start, nullptr for none
  const char* expectOnTop;
};

TEST(MainFrame, FrameTestsPassInAChildThatEndsWithStatusOne) {
  if (std::getenv(kChildVariable) != nullptr) GTEST_SKIP() << "the parent's test";
  const StoreCase cases[] = {
      {"empty store", nullptr, "0"},
      {"AlwaysOnTop stored as 7", "AlwaysOnTop=7\n", "1"},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    char pattern[] = "/tmp/foldwatch-frame-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path home = pattern;
    if (c.storedFile != nullptr) {
      std::filesystem::create_directories(home / "Chipsentinel");
      std::ofstream(home / "Chipsentinel" / "Foldwatch.conf") << c.storedFile;
    }
    const ChildRun run = runFrameTestsInChild(home, c.expectOnTop);
    EXPECT_EQ(run.exitStatus, 1) << "the frame's destruction ends the process with status 1";
    EXPECT_NE(run.report.find("\"tests\": 6"), std::string::npos) << run.report;
    EXPECT_NE(run.report.find("\"failures\": 0"), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("SKIPPED"), std::string::npos) << run.report;
    std::filesystem::remove_all(home);
  }
}

}  // namespace
}  // namespace app
