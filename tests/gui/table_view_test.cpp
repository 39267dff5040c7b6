// The table view on a real (hidden) frame: the chooser's clicks, the slot buttons, placements
// posted from other threads, SetCard's debug lines, hole-card line and calculation runs, and
// random dealing.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/generic/statbmpg.h>
#include <wx/image.h>

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/debug_output.h"
#include "table/canvas.h"
#include "table/card_bitmaps.h"
#include "table/card_chooser.h"
#include "table/set_card_event.h"
#include "tests/support/gui_test_support.h"

namespace table {
namespace {

// Debug lines written while it exists, from any thread.
class Lines {
 public:
  // The capture is declared after the mutex and the vector, so it is constructed only once the
  // members its callback locks and appends to already exist; the lock is needed because lines can
  // arrive from any thread.
  Lines()
      : m_capture([this](std::string_view line) {
          std::lock_guard lock(m_mutex);
          m_lines.emplace_back(line);
        }) {}
  // std::exchange hands back everything collected so far and leaves the store empty, so each line
  // is returned by at most one take. A take right after another one returns nothing unless new
  // lines were written in between.
  std::vector<std::string> take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_lines, {});
  }
  // The lines that begin with `prefix`, taken.
  std::vector<std::string> take(std::string_view prefix) {
    // Lines that do not start with the prefix are dropped as well, because take() has already
    // emptied the store.
    std::vector<std::string> matching;
    for (auto& line : take())
      if (line.starts_with(prefix)) matching.push_back(std::move(line));
    return matching;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
  platform::DebugCapture m_capture;
};

// Only a left-button press is sent, with no release. It goes straight to the window's handler, so
// it is handled before pressAt returns, without the event loop.
void pressAt(wxWindow* window, int x, int y) {
  wxMouseEvent press(wxEVT_LEFT_DOWN);
  press.SetPosition(wxPoint(x, y));
  press.SetId(window->GetId());
  press.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(press);
}

// The slot button is treated as a wxGenericStaticBitmap, and its bitmap is converted to a wxImage
// so its pixels can be compared.
wxImage imageOf(const wxWindow* button) {
  return static_cast<const wxGenericStaticBitmap*>(button)->GetBitmap().ConvertToImage();
}

// Only the RGB bytes are compared, width times height times 3, so alpha is ignored. For example,
// two 2x2 images compare 12 bytes. The size check comes first so the copy range cannot run past
// b's data.
bool samePixels(const wxImage& a, const wxImage& b) {
  if (a.GetSize() != b.GetSize()) return false;
  return std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// The canvas fills a 500x300 frame. Its calculation hook only records the arguments instead of
// starting a run, so tests can see which placements ask for a run and with what arguments.
class TableViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_frame =
        new wxFrame(nullptr, wxID_ANY, "Foldwatch GUI test", wxDefaultPosition, wxSize(500, 300));
    m_canvas = new MyCanvas(m_frame, wxPoint(0, 0), wxSize(500, 300));
    m_canvas->SetBackgroundColour(wxColour(51, 102, 51));
    m_canvas->SetCalculationHook(
        [this](std::vector<std::string> args) { m_runs.push_back(std::move(args)); });
  }

  // The chooser is a top-level window without a parent, so deleting the frame does not close it.
  // ExistingCardChooser is used so teardown never creates a chooser.
  void TearDown() override {
    if (CardChooser* chooser = ExistingCardChooser()) chooser->Hide();
    delete m_frame;
    // Once the frame and its canvas are destroyed, the canvas must no longer be reported as the
    // current one.
    EXPECT_EQ(TheCanvas(), nullptr);
    EXPECT_EQ(guitest::TakeLoggedProblems(), std::vector<std::string>{});
  }

  // Placements made through events arrive later, so this pumps until the slot holds the card. It
  // returns false if that never happens within PumpUntil's limit.
  bool waitForCard(int slot, common::CanvasCard card) {
    return guitest::PumpUntil([&] { return m_canvas->State().Card(slot) == card; });
  }

  wxFrame* m_frame = nullptr;
  MyCanvas* m_canvas = nullptr;
  // The arguments of every calculation run the canvas asked for, in order.
  std::vector<std::vector<std::string>> m_runs;
};

// No slot buttons exist yet; they appear only once ClearCards has run, as SlotButtonsAtTheirPlaces
// shows.
TEST_F(TableViewTest, CanvasIdentity) {
  EXPECT_TRUE(m_canvas->HasFlag(wxTAB_TRAVERSAL));
  EXPECT_EQ(TheCanvas(), m_canvas);
  for (wxBitmapType type :
       {wxBITMAP_TYPE_GIF, wxBITMAP_TYPE_JPEG, wxBITMAP_TYPE_PNG, wxBITMAP_TYPE_BMP}) {
    EXPECT_NE(wxImage::FindHandler(type), nullptr) << "image type " << type;
  }
  for (int slot = 0; slot < kSlotCount; ++slot) EXPECT_EQ(m_canvas->SlotButton(slot), nullptr);
}

// An event built directly has id 0. Its clone takes the canvas's id and drops the event object,
// but keeps the timestamp and the card, suit and position (11, 2, 5).
TEST_F(TableViewTest, EventTypeAndClone) {
  wxSetCardEvent event(common::CanvasCard{11, 2}, 5);
  EXPECT_EQ(event.GetEventType(), wxEVT_SET_CARD);
  EXPECT_EQ(event.GetId(), 0);
  EXPECT_NE(wxEventType(wxEVT_SET_CARD), wxEVT_NULL);
  // Creating the event by its class name checks that the class is registered for dynamic creation
  // and that a default-built event also has id 0.
  wxObject* created = wxCreateDynamicObject("wxSetCardEvent");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(static_cast<wxSetCardEvent*>(created)->GetEventType(), wxEVT_SET_CARD);
  EXPECT_EQ(static_cast<wxSetCardEvent*>(created)->GetId(), 0);
  delete created;

  event.SetTimestamp(1234);
  event.SetEventObject(m_frame);
  std::unique_ptr<wxEvent> copy(event.Clone());
  auto* clone = dynamic_cast<wxSetCardEvent*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetEventType(), wxEVT_SET_CARD);
  EXPECT_EQ(clone->GetId(), m_canvas->GetId());
  EXPECT_EQ(clone->GetTimestamp(), 1234);
  EXPECT_EQ(clone->GetEventObject(), nullptr);
  EXPECT_EQ(clone->m_card, 11);
  EXPECT_EQ(clone->m_suit, 2);
  EXPECT_EQ(clone->m_pos, 5);
}

TEST_F(TableViewTest, ChooserWindow) {
  // The first call creates and shows the chooser; later calls return the same window.
  CardChooser* chooser = GetCardChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(GetCardChooser(), chooser);
  EXPECT_TRUE(chooser->IsShown());
  EXPECT_EQ(chooser->GetTitle(), "Choose a card, any card");
  EXPECT_EQ(chooser->GetName(), "ChooseCard");
  EXPECT_EQ(chooser->GetParent(), nullptr);
  for (long flag : {long(wxCAPTION), long(wxSYSTEM_MENU), long(wxMINIMIZE_BOX),
                    long(wxMAXIMIZE_BOX), long(wxRESIZE_BORDER), long(wxFRAME_NO_TASKBAR)}) {
    EXPECT_TRUE(chooser->HasFlag(flag)) << "style flag " << std::hex << flag;
  }
  EXPECT_EQ(chooser->GetClientSize(), wxSize(kSheetWidth, kSheetHeight));
  EXPECT_EQ(chooser->Sheet()->GetPosition(), wxPoint(0, 0));
  EXPECT_EQ(chooser->Sheet()->GetSize(), wxSize(kSheetWidth, kSheetHeight));

  // Closing hides it and places nothing; the next opening shows it again.
  m_canvas->ClearCards();
  chooser->Close();
  EXPECT_FALSE(chooser->IsShown());
  EXPECT_EQ(GetCardChooser(), chooser);
  chooser->ShowForSlot(4);
  EXPECT_TRUE(chooser->IsShown());
  EXPECT_EQ(chooser->Slot(), 4);
  // A 50 ms pump gives any posted placement time to be handled before the slots are checked.
  guitest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  for (int slot = 0; slot < kSlotCount; ++slot)
    EXPECT_EQ(m_canvas->State().Card(slot), common::CanvasCard{}) << "slot " << slot;
}

// A press on the sheet places the card under it into the slot the chooser was opened for.
TEST_F(TableViewTest, ChooserClicksMapToPlacements) {
  // The cases fit rank = x / 40 + 1 and suit = y / 54. For example, (360, 108) gives column 9, so
  // rank 10, and row 2, so suit 2. Columns 0 and 14 are blank and give rank 0.
  struct Case {
    int slot, x, y;
    common::CanvasCard placed;
  };
  const Case cases[] = {
      {0, 40, 0, {2, 0}},      // 2 of clubs, top-left pixel
      {1, 79, 53, {2, 0}},     // 2 of clubs, bottom-right pixel
      {2, 520, 162, {14, 3}},  // A of spades
      {3, 559, 215, {14, 3}},
      {4, 360, 108, {10, 2}},  // 10 of hearts
      {5, 200, 60, {6, 1}},
      {2, 10, 120, {0, 2}},   // blank column 0 empties the slot, keeping the row's suit
      {3, 599, 170, {0, 3}},  // blank column 14
      {6, 0, 0, {0, 0}},
  };
  m_canvas->ClearCards();
  // Slot 6 is filled first so the last case shows that a blank press empties a slot that held a
  // card.
  m_canvas->SetCard(6, 9, 1);
  CardChooser* chooser = GetCardChooser();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "slot " << c.slot << " press (" << c.x << ", " << c.y << ")");
    // Each case reopens the chooser, because a press hides it.
    chooser->ShowForSlot(c.slot);
    ASSERT_TRUE(chooser->IsShown());
    pressAt(chooser->Sheet(), c.x, c.y);
    EXPECT_FALSE(chooser->IsShown());
    EXPECT_TRUE(waitForCard(c.slot, c.placed));
  }

  // Opened for slot 3, then for slot 5: the pick goes to slot 5 only.
  const common::CanvasCard slot3 = m_canvas->State().Card(3);
  // A second ShowForSlot retargets the open chooser. For example, the press at (45, 170) gives
  // column 1 and row 3, so {2, 3} goes to slot 5.
  chooser->ShowForSlot(3);
  chooser->ShowForSlot(5);
  pressAt(chooser->Sheet(), 45, 170);
  EXPECT_TRUE(waitForCard(5, {2, 3}));
  EXPECT_EQ(m_canvas->State().Card(3), slot3);
}

TEST_F(TableViewTest, SlotButtonsAtTheirPlaces) {
  // The capture is created before ClearCards so the clearing's own lines are recorded: one line
  // per slot, with card 0 and suit 0.
  Lines lines;
  m_canvas->ClearCards();
  std::vector<std::string> expectedLines;
  const wxImage blank = LoadResourceBitmap("IDB_BLANK").ConvertToImage();
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    expectedLines.push_back("SetCard: pos: " + std::to_string(slot) + " card: 0 suit 0\n");
    wxWindow* button = m_canvas->SlotButton(slot);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetParent(), m_canvas);
    const Point origin = SlotOrigin(slot);
    EXPECT_EQ(button->GetPosition(), wxPoint(origin.x, origin.y));
    EXPECT_EQ(button->GetSize(), wxSize(kCardWidth, kCardHeight));
    EXPECT_TRUE(samePixels(imageOf(button), blank));
  }
  EXPECT_EQ(lines.take(), expectedLines);
  // Clearing slots that are already empty writes nothing, because SetCard logs only changes.
  m_canvas->ClearCards();
  EXPECT_EQ(lines.take(), std::vector<std::string>{});

  // Placed cards show their cell of the sheet; the buttons stay where they are.
  const wxImage sheet = LoadResourceBitmap("IDB_CARDS").ConvertToImage();
  // Slot 4 holds {0, 3}, an empty slot with a suit, so its button must show the blank image.
  const common::CanvasCard cards[kSlotCount] = {{14, 2}, {13, 1}, {10, 2}, {2, 0},
                                                {0, 3},  {7, 3},  {12, 0}};
  for (int slot = 0; slot < kSlotCount; ++slot)
    m_canvas->SetCard(slot, cards[slot].rank, cards[slot].suit);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    wxWindow* button = m_canvas->SlotButton(slot);
    const Point origin = SlotOrigin(slot);
    EXPECT_EQ(button->GetPosition(), wxPoint(origin.x, origin.y));
    EXPECT_EQ(button->GetSize(), wxSize(kCardWidth, kCardHeight));
    // CardImageOf chooses between the blank image and a cell of the sheet. The expected pixels are
    // cut from IDB_CARDS at that cell, one card in size.
    const CardImage image = CardImageOf(cards[slot].rank, cards[slot].suit);
    const wxImage expected = image.blank
                                 ? blank
                                 : sheet.GetSubImage(wxRect(image.sheetCell.x, image.sheetCell.y,
                                                            kCardWidth, kCardHeight));
    EXPECT_TRUE(samePixels(imageOf(button), expected));
  }
}

TEST_F(TableViewTest, SlotClickOpensChooserForThatSlot) {
  m_canvas->ClearCards();
  for (int slot : {3, 0, 6}) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    // A press at (5, 5) falls inside the button. The chooser is hidden after each press so the
    // next one has to show it again.
    pressAt(m_canvas->SlotButton(slot), 5, 5);
    CardChooser* chooser = ExistingCardChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->IsShown());
    EXPECT_EQ(chooser->Slot(), slot);
    chooser->Hide();
  }
}

TEST_F(TableViewTest, PlacementsPostedFromAnotherThread) {
  m_canvas->ClearCards();
  struct Post {
    common::CanvasCard card;
    int slot;
  };
  const Post posts[] = {{{9, 1}, 3}, {{5, 0}, 4}, {{6, 2}, 4}, {{14, 3}, 6}, {{0, 2}, 3}};
  // AddPendingEvent queues a copy of each event. The copies are handled in order on the GUI
  // thread, so the last post for a slot wins: slot 4 ends as {6, 2} and slot 3 ends empty as {0,
  // 2}.
  std::thread worker([&] {
    for (const Post& post : posts) {
      wxSetCardEvent event(post.card, post.slot);
      m_canvas->GetEventHandler()->AddPendingEvent(event);
    }
  });
  worker.join();
  // Waiting for the last post is enough, because the earlier posts were handled before it.
  EXPECT_TRUE(waitForCard(3, {0, 2}));
  EXPECT_EQ(m_canvas->State().Card(4), (common::CanvasCard{6, 2}));
  EXPECT_EQ(m_canvas->State().Card(6), (common::CanvasCard{14, 3}));
}

TEST_F(TableViewTest, SetCardDebugLines) {
  m_canvas->ClearCards();
  Lines lines;
  m_canvas->SetCard(0, 14, 2);
  m_canvas->SetCard(0, 14, 2);  // unchanged: nothing at all
  m_canvas->SetCard(5, 0, 2);   // an empty slot given another suit is a change
  m_canvas->SetCard(1, 10, 0);
  EXPECT_EQ(lines.take("SetCard:"),
            (std::vector<std::string>{"SetCard: pos: 0 card: 14 suit 2\n",
                                      "SetCard: pos: 5 card: 0 suit 2\n",
                                      "SetCard: pos: 1 card: 10 suit 0\n"}));
}

// Which placements start a run, with which arguments, and send the hole-card line.
TEST_F(TableViewTest, CalculationsAndHoleCardLine) {
  m_canvas->ClearCards();
  EXPECT_EQ(m_runs.size(), 0u);
  std::vector<std::string> sent;
  m_canvas->SetSendHook([&](const std::string& line) { sent.push_back(line); });
  // This counts only the hook calls made while act runs, since the hook records runs at once.
  auto runsAfter = [&](auto&& act) {
    const std::size_t before = m_runs.size();
    act();
    return m_runs.size() - before;
  };
  // One hole card starts nothing. The second one, Ah and Kd from (14, 2) and (13, 1), starts a run
  // and sends the hole-card line once.
  EXPECT_EQ(runsAfter([&] { m_canvas->SetCard(0, 14, 2); }), 0u);
  EXPECT_EQ(sent, std::vector<std::string>{});
  EXPECT_EQ(runsAfter([&] { m_canvas->SetCard(1, 13, 1); }), 1u);
  EXPECT_EQ(sent, std::vector<std::string>{"\r\nDealer: Hole Cards: Ah Kd\r\n"});
  EXPECT_EQ(runsAfter([&] { m_canvas->SetCard(2, 7, 0); }), 0u);
  EXPECT_EQ(runsAfter([&] { m_canvas->SetCard(3, 8, 0); }), 0u);
  // Only the third flop card completes the flop and starts a run.
  EXPECT_EQ(runsAfter([&] { m_canvas->SetCard(4, 9, 0); }), 1u);
  EXPECT_EQ(runsAfter([&] { m_canvas->SetCard(4, 0, 0); }), 0u);  // emptying starts nothing
  EXPECT_EQ(runsAfter([&] { m_canvas->SetCard(6, 4, 3); }), 1u);  // river without a full flop
  EXPECT_EQ(runsAfter([&] { m_canvas->SetCard(6, 4, 3); }), 0u);  // unchanged
  EXPECT_EQ(runsAfter([&] { m_canvas->CalculateHands(); }), 1u);
  EXPECT_EQ(sent.size(), 1u);
  // Each run's arguments begin with an empty string, then the hole cards. After the flop, a "--"
  // follows and then the board cards in use; with slot 4 emptied, that is 7c 8c and the river 4s.
  EXPECT_EQ(m_runs.front(), (std::vector<std::string>{"", "Ah", "Kd"}));
  EXPECT_EQ(m_runs.back(), (std::vector<std::string>{"", "Ah", "Kd", "--", "7c", "8c", "4s"}));
  m_canvas->SetSendHook({});

  // Without a hook the canvas starts nothing (and does not fail).
  m_canvas->SetCalculationHook({});
  m_canvas->SetCard(5, 12, 1);
  m_canvas->CalculateHands();
  // Four runs came from the earlier steps, so with the hook cleared neither the placement nor
  // CalculateHands adds one.
  EXPECT_EQ(m_runs.size(), 4u);
}

// DealRandomCards may leave slots empty, so slots with rank 0 are skipped.
TEST_F(TableViewTest, DealtCardsAreInRange) {
  m_canvas->ClearCards();
  for (int deal = 0; deal < 30; ++deal) {
    m_canvas->DealRandomCards();
    for (int slot = 0; slot < kSlotCount; ++slot) {
      const common::CanvasCard card = m_canvas->State().Card(slot);
      if (card.rank == 0) continue;
      EXPECT_GE(card.rank, 2) << "deal " << deal << " slot " << slot;
      EXPECT_LE(card.rank, 14) << "deal " << deal << " slot " << slot;
      EXPECT_GE(card.suit, 0) << "deal " << deal << " slot " << slot;
      EXPECT_LE(card.suit, 3) << "deal " << deal << " slot " << slot;
    }
  }
  // Going through the slots with deal % kSlotCount, each single deal must fill the slot with a
  // valid card that differs from every card in a lower slot.
  for (int deal = 0; deal < 20; ++deal) {
    const int slot = deal % kSlotCount;
    m_canvas->DealRandomCard(slot);
    const common::CanvasCard card = m_canvas->State().Card(slot);
    EXPECT_GE(card.rank, 2);
    EXPECT_LE(card.rank, 14);
    EXPECT_GE(card.suit, 0);
    EXPECT_LE(card.suit, 3);
    for (int lower = 0; lower < slot; ++lower) EXPECT_NE(m_canvas->State().Card(lower), card);
  }
}

}  // namespace
}  // namespace table
