// The results list and the calculation runs on a real (hidden) frame: list layout, rows as
// the analysis reports them, supersession, run order, the run's debug line, typing ignored,
// and the hand-off to the GUI thread.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/tests/recording_host.h"
#include "analysis/top_hands.h"
#include "app/calculation_thread.h"
#include "app/results_list.h"
#include "common/gui_handoff.h"
#include "common/shutdown.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "tests/support/gui_test_support.h"

namespace app {
namespace {

using Args = std::vector<std::string>;

// A flop where the first player holds the nuts (the alert sounds), a preflop hand, a river.
const Args kNutsFlop = {"foldwatch", "Ah", "Kh", "--", "Qh", "Jh", "Th"};
const Args kPreflop = {"foldwatch", "7d", "2c"};
const Args kRiver = {"foldwatch", "Ah", "Kd", "--", "Qs", "Jh", "Tc", "4d", "9s"};

struct Expected {
  std::vector<common::ResultRow> rows;
  int nutsCalls = 0;
};

// What getTopHands reports for `args`, run directly. Only while no run is in progress: the
// analysis is not reentrant.
Expected reportOf(const Args& args) {
  analysis::testing::RecordingHost host;
  analysis::getTopHands(args, std::numeric_limits<std::uint32_t>::max(), host);
  return {host.rows(), host.nutsCalls()};
}

common::Rgb toRgb(const wxColour& colour) { return {colour.Red(), colour.Green(), colour.Blue()}; }

std::vector<common::ResultRow> rowsOf(const ResultsList& list) {
  std::vector<common::ResultRow> rows;
  for (long item = 0; item < list.GetItemCount(); ++item) {
    rows.push_back(
        {list.GetItemText(item, 0).utf8_string(), list.GetItemText(item, 1).utf8_string(),
         list.GetItemText(item, 2).utf8_string(), list.GetItemText(item, 3).utf8_string(),
         toRgb(list.GetItemTextColour(item)), toRgb(list.GetItemBackgroundColour(item))});
  }
  return rows;
}

std::vector<std::string> column0Of(const std::vector<common::ResultRow>& rows) {
  std::vector<std::string> texts;
  for (const auto& row : rows) texts.push_back(row.column0);
  return texts;
}

// Debug lines of the runs, captured from whichever thread writes them.
class RunLines {
 public:
  RunLines()
      : m_capture([this](std::string_view line) {
          std::lock_guard lock(m_mutex);
          if (line.starts_with("getTopHands -- ")) m_lines.emplace_back(line);
        }) {}
  std::vector<std::string> lines() {
    std::lock_guard lock(m_mutex);
    return m_lines;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
  platform::DebugCapture m_capture;
};

class ResultsListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "Foldwatch GUI test");
    m_list = new ResultsList(m_frame);
    SetResultsList(m_list);
    // Every row insertion, seen inside the GUI-side operation: the counter is raised right
    // after the insertion, so there the list holds exactly one item more than it counts.
    m_list->Bind(wxEVT_LIST_INSERT_ITEM, [this](wxListEvent& event) {
      EXPECT_EQ(m_list->GetItemCount(), m_list->RowCount() + 1);
      EXPECT_EQ(event.GetIndex(), m_list->RowCount());
      m_inserted.push_back(m_list->GetItemText(event.GetIndex()).utf8_string());
      event.Skip();
    });
  }

  void TearDown() override {
    EXPECT_TRUE(waitForRuns()) << "calculation runs still active";
    SetResultsList(nullptr);
    SetNutsAlert({});
    delete m_frame;
    EXPECT_EQ(guitest::TakeLoggedProblems(), std::vector<std::string>{});
  }

  // Pumps events until every requested run has finished; between two GUI-side operations
  // the row counter always equals the item count.
  bool waitForRuns() {
    return guitest::PumpUntil([this] {
      EXPECT_EQ(m_list->RowCount(), m_list->GetItemCount());
      return CalculationsInProgress() == 0;
    });
  }

  wxFrame* m_frame = nullptr;
  ResultsList* m_list = nullptr;
  std::vector<std::string> m_inserted;  // column 0 of every row inserted, in order
};

TEST_F(ResultsListTest, LayoutOfTheList) {
  EXPECT_EQ(m_list->GetId(), 1000);
  const long flags[] = {wxLC_REPORT, wxLC_SINGLE_SEL, wxLC_EDIT_LABELS,
                        wxLC_HRULES, wxLC_VRULES,     wxSUNKEN_BORDER};
  for (long flag : flags) EXPECT_TRUE(m_list->HasFlag(flag)) << "style flag " << std::hex << flag;
  ASSERT_EQ(m_list->GetColumnCount(), 4);
  const int widths[] = {180, 55, 55, 80};
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(m_list->GetColumnWidth(column), widths[column]) << "column " << column;
    wxListItem heading;
    heading.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
    ASSERT_TRUE(m_list->GetColumn(column, heading));
    EXPECT_EQ(heading.GetText(), "") << "column " << column;
    EXPECT_EQ(heading.GetAlign(), wxLIST_FORMAT_LEFT) << "column " << column;
  }
  EXPECT_EQ(m_list->GetTextColour(), *wxBLACK);
  EXPECT_EQ(m_list->GetBackgroundColour(), *wxWHITE);
  EXPECT_EQ(m_list->GetItemCount(), 0);
  EXPECT_EQ(m_list->RowCount(), 0);
}

// The rows, texts and colours, are exactly those the analysis reports, in its order, and the
// nuts alert reaches the hook the app sets.
TEST_F(ResultsListTest, RunFillsListWithReportedRows) {
  for (const Args& args : {kNutsFlop, kPreflop, kRiver}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    const Expected expected = reportOf(args);
    ASSERT_FALSE(expected.rows.empty());
    std::atomic<int> nutsCalls{0};
    SetNutsAlert([&nutsCalls] {
      EXPECT_FALSE(wxThread::IsMain());
      ++nutsCalls;
    });
    m_inserted.clear();

    ASSERT_TRUE(StartCalculation(args));
    ASSERT_TRUE(waitForRuns());
    EXPECT_EQ(rowsOf(*m_list), expected.rows);
    EXPECT_EQ(m_list->RowCount(), m_list->GetItemCount());
    EXPECT_EQ(m_inserted, column0Of(expected.rows));  // a new run starts from an empty list
    EXPECT_EQ(nutsCalls.load(), expected.nutsCalls);
  }
  EXPECT_GT(reportOf(kNutsFlop).nutsCalls, 0);  // the alert was really exercised
}

TEST_F(ResultsListTest, SecondOfTwoQuickRequestsLeavesItsRows) {
  const Expected second = reportOf(kRiver);
  RunLines lines;
  ASSERT_TRUE(StartCalculation(kPreflop));
  ASSERT_TRUE(StartCalculation(kRiver));
  ASSERT_TRUE(waitForRuns());
  EXPECT_EQ(rowsOf(*m_list), second.rows);
  EXPECT_EQ(lines.lines(), (std::vector<std::string>{"getTopHands -- 7d 2c \n",
                                                     "getTopHands -- Ah Kd -- Qs Jh Tc 4d 9s \n"}));
}

// Equal stamps: neither run is superseded, they run one after the other in request order,
// and the list shows the later request's rows.
TEST_F(ResultsListTest, EqualStampsRunBothInRequestOrder) {
  const Expected first = reportOf(kPreflop);
  const Expected second = reportOf(kNutsFlop);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    m_inserted.clear();
    const std::uint32_t stamp = platform::millisecondClock();
    // Created back to back as the table view does, each with the ticket of its request.
    auto* older = new CalculationThread(kPreflop, stamp, calculationLock.Draw());
    auto* newer = new CalculationThread(kNutsFlop, stamp, calculationLock.Draw());
    ASSERT_EQ(older->Run(), wxTHREAD_NO_ERROR);
    ASSERT_EQ(newer->Run(), wxTHREAD_NO_ERROR);
    ASSERT_TRUE(guitest::PumpUntil([&] {
      return m_inserted.size() == first.rows.size() + second.rows.size() &&
             CalculationsInProgress() == 0;
    }));
    std::vector<std::string> both = column0Of(first.rows);
    for (const auto& text : column0Of(second.rows)) both.push_back(text);
    EXPECT_EQ(m_inserted, both);
    EXPECT_EQ(rowsOf(*m_list), second.rows);
  }
}

TEST_F(ResultsListTest, DebugLineOfARun) {
  const struct {
    Args args;
    const char* line;
  } cases[] = {
      {{"foldwatch", "Ah", "Kd", "--", "Qs", "Jh", "Tc"}, "getTopHands -- Ah Kd -- Qs Jh Tc \n"},
      {{"foldwatch"}, "getTopHands -- \n"},
  };
  for (const auto& c : cases) {
    const Expected expected = reportOf(c.args);
    RunLines lines;
    ASSERT_TRUE(StartCalculation(c.args));
    ASSERT_TRUE(waitForRuns());
    EXPECT_EQ(lines.lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(rowsOf(*m_list), expected.rows);  // the argument list reached the analysis whole
  }
}

// No incremental search: a typed letter that starts a row's text selects nothing.
TEST_F(ResultsListTest, TypingChangesNothing) {
  ASSERT_TRUE(StartCalculation(kRiver));
  ASSERT_TRUE(waitForRuns());
  const auto before = rowsOf(*m_list);
  ASSERT_FALSE(before.empty());
  // Incremental search moves from the current item, so there must be one.
  m_list->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  ASSERT_EQ(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 0);

  // Keys reach the list's inner window first (it forwards them to the list control).
  std::vector<wxWindow*> targets{m_list};
  for (wxWindow* child : m_list->GetChildren()) targets.push_back(child);
  // The first letter of the last row, then of the second: either would move the focus.
  const std::string typed = before.back().column0.substr(0, 1) + before[1].column0.substr(0, 1);
  for (wxWindow* target : targets) {
    for (char key : typed) {
      wxKeyEvent event(wxEVT_CHAR);
      event.m_keyCode = key;
      event.m_uniChar = key;
      event.SetEventObject(target);
      target->GetEventHandler()->ProcessEvent(event);
    }
  }
  guitest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(rowsOf(*m_list), before);
  EXPECT_EQ(m_list->GetSelectedItemCount(), 0);
  EXPECT_EQ(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED), 0);
  EXPECT_EQ(m_list->GetEditControl(), nullptr);
}

TEST(GuiHandoffTest, RunsOnTheGuiThreadAndWaits) {
  // On the GUI thread: at once, without the event loop.
  bool ranDirectly = false;
  EXPECT_TRUE(common::runOnGuiThread([&] { ranDirectly = wxThread::IsMain(); }));
  EXPECT_TRUE(ranDirectly);

  // From a worker: on the GUI thread, with the result handed back.
  std::atomic<bool> finished{false};
  std::optional<int> result;
  std::thread worker([&] {
    result = common::callOnGuiThread([] { return wxThread::IsMain() ? 42 : -1; });
    finished.store(true);
  });
  EXPECT_TRUE(guitest::PumpUntil([&] { return finished.load(); }));
  worker.join();
  EXPECT_EQ(result, std::optional<int>(42));
}

// Shutdown ends a worker's wait for a GUI thread that is not serving it, and the abandoned
// work never runs. In a child process: shutdown is never undone.
TEST(GuiHandoffDeathTest, WaitingWorkerWakesOnShutdown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atomic<int> outcome{-1};
        std::atomic<bool> ran{false};
        std::thread worker([&] { outcome = common::runOnGuiThread([&] { ran = true; }) ? 1 : 0; });
        // The call is queued once the application has a pending event; nothing serves it.
        while (!wxTheApp->HasPendingEvents()) std::this_thread::yield();
        common::requestShutdown();
        worker.join();
        wxTheApp->ProcessPendingEvents();
        std::_Exit(outcome.load() == 0 && !ran.load() ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace app
