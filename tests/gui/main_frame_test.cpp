// The real main frame, opened by the program's start-up sequence. Its destruction ends the
// process with status 1, so the frame's tests run in child processes of this test program,
// one per scenario (a stored settings file, a sound driver, a test filter), each with its own
// settings directory; the parent checks each child's test report, its exit status and what
// its settings file holds afterwards.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/main_app.h"
#include "app/main_frame.h"
#include "app/results_list.h"
#include "common/settings.h"
#include "platform/wave_format.h"
#include "platform/windows.h"
#include "resources/resources.h"
#include "table/canvas.h"
#include "tests/support/gui_test_support.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"
#include "watch/chat_watcher.h"
#include "watch/image4.h"
#include "watch/learned_templates.h"

extern char** environ;

namespace app {
namespace {

// Set in the child's environment: the name of the scenario the child runs (see the table at
// the end of this file).
constexpr const char* kScenarioVariable = "FOLDWATCH_FRAME_TEST_SCENARIO";

std::string scenario() {
  const char* name = std::getenv(kScenarioVariable);
  return name != nullptr ? name : "";
}

// The frame of this (child) process, opened once by the start-up sequence.
MainFrame* frame() {
  static MainFrame* opened = StartUp(*wxTheApp);
  return opened;
}

class MainFrameInChild : public testing::Test {
 protected:
  void SetUp() override {
    if (scenario().empty()) GTEST_SKIP() << "runs in a child process only";
    ASSERT_NE(frame(), nullptr);
    guitest::TakeLoggedProblems();
  }
  void TearDown() override {
    if (!scenario().empty()) {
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
        {ID_FORGET_LEARNED_CARDS, "Forget Learned Cards", wxITEM_NORMAL},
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
  const bool onTop = scenario() == "on top";
  const bool advice = scenario() == "advice";
  wxMenuBar* bar = frame()->GetMenuBar();
  EXPECT_EQ(bar->IsChecked(ID_ALWAYS_ON_TOP), onTop);
  EXPECT_EQ(bar->IsChecked(ID_AI_ADVICE), advice);
  EXPECT_EQ(frame()->HasFlag(wxSTAY_ON_TOP), onTop);
  // Start-up writes the value back unchanged: 7 stays 7, a missing key becomes 0.
  EXPECT_EQ(common::GetSettings().ReadInt("AlwaysOnTop", -1), onTop ? 7 : 0);
  EXPECT_EQ(common::GetSettings().ReadInt("NetWindow", -1), advice ? 1 : -1);
}

// The command flips the style and the stored value; the check item flips its own mark when
// the user chooses it, so the handler leaves the mark alone.
TEST_F(MainFrameInChild, AlwaysOnTopCommandFlipsTheStyleAndTheStoredValue) {
  wxMenuBar* bar = frame()->GetMenuBar();
  const bool markBefore = bar->IsChecked(ID_ALWAYS_ON_TOP);
  bool onTop = frame()->HasFlag(wxSTAY_ON_TOP);
  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE(use);
    wxCommandEvent toggle(wxEVT_MENU, ID_ALWAYS_ON_TOP);
    frame()->GetEventHandler()->ProcessEvent(toggle);
    onTop = !onTop;
    EXPECT_EQ(frame()->HasFlag(wxSTAY_ON_TOP), onTop);
    EXPECT_EQ(frame()->GetWindowStyleFlag(), AlwaysOnTopStyle(onTop ? 1 : 0));
    EXPECT_EQ(common::GetSettings().ReadInt("AlwaysOnTop", -1), onTop ? 1 : 0);
    EXPECT_EQ(bar->IsChecked(ID_ALWAYS_ON_TOP), markBefore);
  }
}

TEST_F(MainFrameInChild, LayoutRuleWithAndWithoutTheNetPane) {
  const std::vector<wxSize> frameSizes = {{400, 600}, {520, 450}, {400, 600}};
  for (const wxSize& size : frameSizes) {
    SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
    frame()->SetSize(size);
    ResultsList* list = GetResultsList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetId(), ID_RESULTS_LIST);
    wxTextCtrl* pane = frame()->NetPane();
    EXPECT_EQ(pane != nullptr, scenario() == "advice");
    const auto laidOut = [&] {
      const wxSize client = frame()->GetClientSize();
      const int w = client.x;
      const int h = client.y;
      if (table::TheCanvas()->GetRect() != wxRect(0, 0, w, h)) return false;
      if (pane == nullptr) return list->GetRect() == wxRect(0, 100, w, h - 100);
      return pane->GetParent() == table::TheCanvas() &&
             pane->GetRect() == wxRect(0, h - 100, w, 100) &&
             list->GetRect() == wxRect(0, 100, w, h - 200);
    };
    EXPECT_TRUE(guitest::PumpUntil(laidOut, std::chrono::seconds(5)))
        << "canvas " << table::TheCanvas()->GetRect().width << " x "
        << table::TheCanvas()->GetRect().height << ", list at y " << list->GetRect().y << " height "
        << list->GetRect().height;
  }
}

// Every child of the canvas is one of the known windows; the control row lies wholly above the
// top edge of every card slot.
TEST_F(MainFrameInChild, ControlRowStaysAboveTheCardSlots) {
  table::MyCanvas* canvas = table::TheCanvas();
  auto* seat = wxDynamicCast(canvas->FindWindow(ID_SEAT_CHOICE), wxComboBox);
  ASSERT_NE(seat, nullptr);
  EXPECT_EQ(seat->GetValue(), "Choose Seat");
  ASSERT_EQ(seat->GetCount(), 10u);
  EXPECT_EQ(seat->GetString(0), "Seat #1");
  EXPECT_EQ(seat->GetString(9), "Seat #10");

  std::vector<wxWindow*> slots;
  for (int slot = 0; slot < table::kSlotCount; ++slot) {
    wxWindow* button = canvas->SlotButton(slot);
    ASSERT_NE(button, nullptr) << "slot " << slot << " (start-up empties every slot)";
    slots.push_back(button);
  }
  std::vector<wxWindow*> row = {seat};
  for (wxWindow* child : canvas->GetChildren()) {
    if (auto* button = wxDynamicCast(child, wxButton);
        button != nullptr &&
        (button->GetLabel() == "Pick Window" || button->GetLabel() == "Deal Random")) {
      row.push_back(child);
    } else if (child != seat && child != GetResultsList() && child != frame()->NetPane() &&
               std::find(slots.begin(), slots.end(), child) == slots.end()) {
      ADD_FAILURE() << "unexpected child of the canvas: " << child->GetClassInfo()->GetClassName()
                    << " \"" << child->GetLabel().utf8_string() << "\"";
    }
  }
  ASSERT_EQ(row.size(), 3u) << "the seat choice and the two buttons";
  int slotsTop = slots.front()->GetRect().y;
  for (wxWindow* slot : slots) slotsTop = std::min(slotsTop, slot->GetRect().y);
  EXPECT_GE(slotsTop, 25);
  for (wxWindow* control : row) {
    EXPECT_LT(control->GetRect().GetBottom(), slotsTop) << control->GetLabel().utf8_string();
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

// The program ends abruptly (as its own destructor does) right after the command's write;
// the parent then reads the value back from the file.
TEST(AbruptEndInChild, AlwaysOnTopIsStoredBeforeTheCommandReturns) {
  if (scenario() != "abrupt end") GTEST_SKIP() << "runs in a child process only";
  ASSERT_NE(frame(), nullptr);
  wxCommandEvent toggle(wxEVT_MENU, ID_ALWAYS_ON_TOP);
  frame()->GetEventHandler()->ProcessEvent(toggle);
  _exit(3);
}

// The alert heard through SDL's disk driver, which writes every sample the device plays.
TEST(NutsAlertInChild, PocketAcesSoundTheNutsWaveWhole) {
  if (scenario() != "nuts alert") GTEST_SKIP() << "runs in a child process only";
  ASSERT_NE(frame(), nullptr);
  const char* file = std::getenv("SDL_DISKAUDIOFILE");
  ASSERT_NE(file, nullptr);
  const auto nuts = resources::findResource("IDR_NUTS");
  ASSERT_TRUE(nuts.has_value());
  const platform::WaveReadResult wave = platform::readWave(*nuts);
  ASSERT_TRUE(wave.wave.has_value()) << wave.error;
  // 8-bit samples: 0x80 is silence. The device plays silence before and after the sound, and
  // the wave may begin and end with some of its own, so the audible middles are compared.
  const auto audible = [](auto begin, auto end) {
    const auto loud = [](std::uint8_t b) { return b != 0x80; };
    const auto first = std::find_if(begin, end, loud);
    const auto last =
        std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first), loud)
            .base();
    return std::vector<std::uint8_t>(first, last);
  };
  const std::vector<std::uint8_t> expected =
      audible(wave.wave->samples.begin(), wave.wave->samples.end());
  ASSERT_FALSE(expected.empty());

  // Aces in the hole rank first among every holding before the flop.
  table::TheCanvas()->SetCard(0, 14, 3);
  table::TheCanvas()->SetCard(1, 14, 0);

  std::vector<std::uint8_t> heard;
  const auto heardWhole = [&] {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    heard = audible(bytes.begin(), bytes.end());
    // Whole once the file holds silence after as many samples as the sound has.
    return heard.size() >= expected.size() && bytes.size() > heard.size();
  };
  EXPECT_TRUE(guitest::PumpUntil(heardWhole, std::chrono::seconds(20)));
  EXPECT_EQ(heard.size(), expected.size());
  EXPECT_TRUE(heard == expected) << "the samples differ";
  EXPECT_EQ(guitest::TakeLoggedProblems(), std::vector<std::string>{});
}

// The canvas's top strip around the pot figures, as the screen shows it.
wxImage capturePotStrip() {
  table::MyCanvas* canvas = table::TheCanvas();
  canvas->Update();
  const wxPoint origin = canvas->ClientToScreen(wxPoint(0, 80));
  const platform::RgbImage shot =
      platform::captureScreen({origin.x, origin.y, origin.x + 400, origin.y + 20});
  wxImage image(400, 20);
  if (!shot.empty()) std::copy(shot.pixels.begin(), shot.pixels.end(), image.GetData());
  return image;
}

// The same strip drawn directly: the felt and the two texts where the canvas puts them.
wxImage expectedPotStrip(const std::string& sizeText, const std::string& oddsText) {
  wxBitmap bitmap(400, 20, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(wxBrush(wxColour(51, 102, 51)));
  dc.Clear();
  if (!sizeText.empty()) {
    dc.SetTextForeground(wxColour("WHITE"));
    dc.SetFont(wxFont(10, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false));
    dc.DrawText(oddsText, 200, 5);
    dc.DrawText(sizeText, 10, 5);
  }
  dc.SelectObject(wxNullBitmap);
  return bitmap.ConvertToImage();
}

// The bounding box of the light (text) pixels of `image` between columns x0 and x1; an empty
// rectangle when there are none.
wxRect inkBox(const wxImage& image, int x0, int x1) {
  wxRect box;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = x0; x < x1 && x < image.GetWidth(); ++x) {
      if (image.GetRed(x, y) > 150 && image.GetGreen(x, y) > 150 && image.GetBlue(x, y) > 150) {
        box = box.IsEmpty() ? wxRect(x, y, 1, 1) : box.Union(wxRect(x, y, 1, 1));
      }
    }
  }
  return box;
}

// Text drawn on a window and on a memory bitmap differs in its anti-aliasing, so the two
// strips are compared by where their texts' ink lies (within a pixel), text by text.
bool sameTextPlaces(const wxImage& shown, const wxImage& expected, std::string* why) {
  for (const auto& [x0, x1] : {std::pair{0, 190}, std::pair{190, 400}}) {
    const wxRect a = inkBox(shown, x0, x1);
    const wxRect b = inkBox(expected, x0, x1);
    if (a.IsEmpty() != b.IsEmpty() || std::abs(a.x - b.x) > 1 || std::abs(a.y - b.y) > 1 ||
        std::abs(a.GetRight() - b.GetRight()) > 1 || std::abs(a.GetBottom() - b.GetBottom()) > 1) {
      std::ostringstream text;
      text << "columns " << x0 << ".." << x1 << ": ink at " << a.x << "," << a.y << " " << a.width
           << "x" << a.height << ", expected " << b.x << "," << b.y << " " << b.width << "x"
           << b.height;
      *why = text.str();
      return false;
    }
  }
  return true;
}

// Lines fed to the program's own chat watcher, as its reader thread would, reach the canvas:
// the new game empties the slots and the pot figures appear.
TEST(ChatInChild, DealerChatDrivesThePotFigures) {
  if (scenario() != "chat") GTEST_SKIP() << "runs in a child process only";
  ASSERT_NE(frame(), nullptr);
  ASSERT_NE(watch::theChatWatcher, nullptr);
  table::MyCanvas* canvas = table::TheCanvas();
  canvas->SetCard(0, 14, 3);
  canvas->SetCard(3, 10, 1);
  std::string why;
  EXPECT_TRUE(guitest::PumpUntil([&] {
    return sameTextPlaces(capturePotStrip(), expectedPotStrip("", ""), &why);
  })) << "no figures while the pot is 0: "
      << why;

  std::atomic<bool> fed{false};
  std::thread reader([&] {
    for (const char* line : {"Dealer: Blinds (1/2)\r", "Dealer: Game #7 starts.\r"}) {
      watch::theChatWatcher->ParseChatLine(line);
    }
    fed = true;
  });
  const bool emptied = guitest::PumpUntil([&] {
    return fed && canvas->State().Card(0).rank == 0 && canvas->State().Card(3).rank == 0;
  });
  reader.join();
  EXPECT_TRUE(emptied);
  EXPECT_EQ(watch::theChatWatcher->Pot(), 3.0);
  EXPECT_EQ(watch::theChatWatcher->PotOddsText(), "2.50:1");

  const wxImage expected = expectedPotStrip("Pot size: 3.00", "Pot odds: 2.50:1");
  EXPECT_TRUE(guitest::PumpUntil([&] { return sameTextPlaces(capturePotStrip(), expected, &why); }))
      << why;
}

// Quitting while both workers run (the link's tick with the advice link on and its server
// down, the chat reader following a window) ends the process with status 1 at once. The
// child notes when it quits (the monotonic clock is shared between processes); the parent
// measures until the child has ended.
// The scan worker takes the look from the "CardLook" setting (no table is watched here), loads
// the cards learned for it, and its count reaches the status bar; the File menu's command has
// the worker forget them at its next tick.
TEST(LearnedCardsInChild, CountShowsInTheStatusBarAndForgetEmptiesTheLook) {
  if (scenario() != "learned cards") GTEST_SKIP() << "runs in a child process only";
  // One card learned in an earlier run, before the frame's worker first looks.
  const std::filesystem::path folder = watch::learnedCardsFolder("Test Look");
  const std::filesystem::path card = folder / watch::learnedCardFileName({14, 3});
  std::filesystem::create_directories(folder);
  const std::vector<std::uint8_t> bytes = watch::encodeBmp4(watch::Image4(5, 24));
  std::ofstream(card, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(std::filesystem::exists(card));

  ASSERT_NE(frame(), nullptr);
  wxStatusBar* bar = frame()->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetFieldsCount(), 3);
  EXPECT_TRUE(guitest::PumpUntil([&] { return bar->GetStatusText(1) == "Cards learned: 1 of 52"; }))
      << bar->GetStatusText(1);
  EXPECT_TRUE(std::filesystem::exists(card));

  wxCommandEvent forget(wxEVT_MENU, ID_FORGET_LEARNED_CARDS);
  frame()->GetEventHandler()->ProcessEvent(forget);
  EXPECT_TRUE(guitest::PumpUntil([&] { return bar->GetStatusText(1) == "Cards learned: 0 of 52"; }))
      << bar->GetStatusText(1);
  EXPECT_FALSE(std::filesystem::exists(card));
}

TEST(QuitInChild, QuitWhileTheWorkersRun) {
  if (scenario() != "quit") GTEST_SKIP() << "runs in a child process only";
  ASSERT_NE(frame(), nullptr);
  // Let both workers get going: the link's first tick comes after a second.
  guitest::PumpUntil([] { return false; }, std::chrono::milliseconds(1500));
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::ofstream(std::getenv("FOLDWATCH_QUIT_STAMP"))
      << std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  wxCommandEvent quit(wxEVT_MENU, ID_QUIT);
  frame()->GetEventHandler()->ProcessEvent(quit);
  // The closed frame is destroyed when the event loop is next idle.
  guitest::PumpUntil(
      [] {
        wxTheApp->ProcessIdle();
        return false;
      },
      std::chrono::seconds(5));
  std::_Exit(7);  // not reached when the frame's end ends the process
}

// ---- The parent's side ----

struct ChildRun {
  int exitStatus = -1;
  std::string report;
};

struct Scenario {
  const char* name;
  const char* storedFile;  // contents of Foldwatch.conf before start, nullptr for none
  const char* testFilter;
  int expectedTests;  // in the child's report; 0 when the child ends before writing it
  int expectedExitStatus;
  bool soundToDisk;             // SDL's disk driver instead of the dummy one
  const char* storedAfterward;  // a line the settings file holds after the child, or nullptr
};

ChildRun runInChild(const Scenario& scenario, const std::filesystem::path& home) {
  const std::filesystem::path reportPath = home / "report.json";
  std::vector<std::string> args = {"/proc/self/exe",
                                   std::string("--gtest_filter=") + scenario.testFilter,
                                   "--gtest_output=json:" + reportPath.string()};
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (!text.starts_with("XDG_CONFIG_HOME=") && !text.starts_with("XDG_DATA_HOME=") &&
        !text.starts_with(kScenarioVariable) && !text.starts_with("SDL_AUDIODRIVER=") &&
        !text.starts_with("SDL_DISKAUDIOFILE=")) {
      env.push_back(text);
    }
  }
  env.push_back("XDG_CONFIG_HOME=" + home.string());
  env.push_back("XDG_DATA_HOME=" + (home / "data").string());
  env.push_back(std::string(kScenarioVariable) + "=" + scenario.name);
  env.push_back("FOLDWATCH_QUIT_STAMP=" + (home / "quit-stamp").string());
  if (scenario.soundToDisk) {
    env.push_back("SDL_AUDIODRIVER=disk");
    env.push_back("SDL_DISKAUDIOFILE=" + (home / "alert.raw").string());
  } else {
    env.push_back("SDL_AUDIODRIVER=dummy");
  }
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

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MainFrame, ScenariosPassInChildrenThatEndWithTheirStatus) {
  if (!scenario().empty()) GTEST_SKIP() << "the parent's test";
  // The frame suite runs the always-on-top command twice, so the value stored at start comes
  // back as 0 or 1 (7 counts as on).
  const Scenario scenarios[] = {
      {"empty store", nullptr, "MainFrameInChild.*", 7, 1, false, "AlwaysOnTop=0"},
      {"on top", "AlwaysOnTop=7\n", "MainFrameInChild.*", 7, 1, false, "AlwaysOnTop=1"},
      {"advice", "NetWindow=1\n", "MainFrameInChild.*", 7, 1, false, "NetWindow=1"},
      {"abrupt end", "AlwaysOnTop=0\n", "AbruptEndInChild.*", 0, 3, false, "AlwaysOnTop=1"},
      {"nuts alert", nullptr, "NutsAlertInChild.*", 1, 1, true, nullptr},
      {"chat", nullptr, "ChatInChild.*", 1, 1, false, nullptr},
      {"learned cards", "CardLook=Test Look\n", "LearnedCardsInChild.*", 1, 1, false, nullptr},
      {"quit", "NetWindow=1\nStatsHost=127.0.0.1\n", "QuitInChild.*", 0, 1, false, nullptr},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    const testsupport::TempFolder folder("foldwatch-frame");  // removed after the child ended
    ASSERT_TRUE(folder.Made());
    const std::filesystem::path home = folder.path();
    const std::filesystem::path store = home / "Chipsentinel" / "Foldwatch.conf";
    if (s.storedFile != nullptr) {
      std::filesystem::create_directories(store.parent_path());
      // A port where nothing listens: a link that is on never reaches a server that runs on
      // this machine's default port.
      std::ofstream(store) << s.storedFile << "StatsPort=" << testsupport::UnusedPort() << "\n";
    }
    const ChildRun run = runInChild(s, home);
    const auto ended = std::chrono::steady_clock::now().time_since_epoch();
    EXPECT_EQ(run.exitStatus, s.expectedExitStatus);
    if (std::ifstream stamp(home / "quit-stamp"); stamp) {
      long long quitAt = 0;
      stamp >> quitAt;
      const long long tookMs =
          (std::chrono::duration_cast<std::chrono::microseconds>(ended).count() - quitAt) / 1000;
      std::printf("quit to process end: %lld ms\n", tookMs);
      EXPECT_LT(tookMs, 2000) << "the program took too long to end";
    }
    if (s.expectedTests > 0) {
      EXPECT_NE(run.report.find("\"tests\": " + std::to_string(s.expectedTests)), std::string::npos)
          << run.report;
      EXPECT_NE(run.report.find("\"failures\": 0"), std::string::npos) << run.report;
      EXPECT_EQ(run.report.find("SKIPPED"), std::string::npos) << run.report;
    }
    if (s.storedAfterward != nullptr) {
      EXPECT_NE(readFile(store).find(s.storedAfterward), std::string::npos) << readFile(store);
    }
  }
}

}  // namespace
}  // namespace app
