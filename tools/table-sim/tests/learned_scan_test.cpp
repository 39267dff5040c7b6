// The table scanner with learned templates, on the simulated client's pictures: cards learned
// from the second look are placed, cards not learned are simply not found, a template that the
// chat contradicts is dropped, and the default look scans exactly as with the built-in
// templates alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "resources/resources.h"
#include "tools/table-sim/scenario.h"
#include "tools/table-sim/table_layout.h"
#include "watch/board_announcement.h"
#include "watch/card_learner.h"
#include "watch/card_scan.h"
#include "watch/image4.h"
#include "watch/learned_templates.h"
#include "watch/table_scanner.h"

namespace tablesim {
namespace {

namespace fs = std::filesystem;

using Placements = std::vector<std::pair<int, int>>;  // (card index, slot), in the scan's order

common::CanvasCard canvasCard(const DealtCard& card) { return {card.rank, card.suit}; }
int indexOf(const DealtCard& card) { return watch::knownIndex(canvasCard(card)); }

std::optional<watch::Image4> builtInTemplate(const std::string& name) {
  const auto bytes = resources::findResource(name);
  if (!bytes) return std::nullopt;
  return watch::decodeBmp4(*bytes);
}

watch::Image4 capture(const Deal& deal, const watch::Region& region, CardLook look) {
  return watch::reduceToPalette(
      renderRegion(deal, region.x1, region.y1, region.x2, region.y2, look));
}

watch::Image4 boardCapture(const std::vector<DealtCard>& board, CardLook look) {
  Deal deal;
  deal.board = board;
  return capture(deal, watch::boardRegion, look);
}

watch::Image4 holeCapture(int seat, DealtCard first, DealtCard second, CardLook look) {
  Deal deal;
  deal.seats[static_cast<std::size_t>(seat - 1)] = std::array<DealtCard, 2>{first, second};
  return capture(deal, watch::seatHoleRegions[static_cast<std::size_t>(seat - 1)], look);
}

void announce(watch::CardLearner& learner, const std::vector<DealtCard>& board) {
  watch::TellLearner(learner, chat::gameStarts("1001") + "\r");
  watch::TellLearner(learner, chat::dealingFlop({board.begin(), board.begin() + 3}) + "\r");
  if (board.size() > 3) watch::TellLearner(learner, chat::dealingTurn(board[3]) + "\r");
  if (board.size() > 4) watch::TellLearner(learner, chat::dealingRiver(board[4]) + "\r");
}

class LearnedScanTest : public testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::path(testing::TempDir()) /
               ("learned-scan-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }

  // A scanner over the built-in templates, with the learned ones of the test's folder.
  std::unique_ptr<watch::TableScanner> scanner() {
    auto made = std::make_unique<watch::TableScanner>(
        builtInTemplate, [this](const std::string& name) { m_missing.push_back(name); });
    made->UseLearnedFolder(m_folder.string());
    return made;
  }

  Placements scanBoard(watch::TableScanner& scanner, const watch::Image4& image,
                       watch::CardLearner* learner) {
    Placements found;
    scanner.ScanBoard(
        image,
        [&](common::CanvasCard card, int slot) {
          found.push_back({watch::knownIndex(card), slot});
        },
        learner);
    return found;
  }
  Placements scanHole(watch::TableScanner& scanner, const watch::Image4& image) {
    Placements found;
    scanner.ScanHole(image, [&](common::CanvasCard card, int slot) {
      found.push_back({watch::knownIndex(card), slot});
    });
    return found;
  }

  fs::path m_folder;
  std::vector<std::string> m_missing;
};

const std::vector<DealtCard> kAltBoard = {{13, 1}, {9, 3}, {11, 0}, {14, 2}, {6, 1}};

TEST_F(LearnedScanTest, CardsLearnedFromTheSecondLookArePlacedOnTheBoardAndInTheHole) {
  auto scan = scanner();
  ASSERT_EQ(scan->LearnedCount(), 0);
  watch::CardLearner learner;
  announce(learner, kAltBoard);
  const watch::Image4 image = boardCapture(kAltBoard, CardLook::kAlt);
  // No built-in template matches the second look: nothing is placed while the cards are learned.
  EXPECT_EQ(scanBoard(*scan, image, &learner), Placements{});
  EXPECT_EQ(scan->LearnedCount(), 5);
  // From the next tick on the board is recognised, though no deuce is learned.
  Placements expected;
  for (std::size_t j = 0; j < kAltBoard.size(); ++j) {
    expected.push_back({indexOf(kAltBoard[j]), static_cast<int>(j) + 2});
  }
  Placements found = scanBoard(*scan, image, &learner);
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  // In the hole too: a learned card is placed, a card not learned is not found, and nothing is
  // reported missing.
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    const DealtCard notLearned{3, 2};
    EXPECT_EQ(scanHole(*scan, holeCapture(seat, kAltBoard[0], notLearned, CardLook::kAlt)),
              (Placements{{indexOf(kAltBoard[0]), 0}}))
        << "seat " << seat;
    EXPECT_EQ(scanHole(*scan, holeCapture(seat, notLearned, kAltBoard[3], CardLook::kAlt)),
              (Placements{{indexOf(kAltBoard[3]), 1}}))
        << "seat " << seat;
  }
  EXPECT_EQ(m_missing, std::vector<std::string>{});

  // Kept in the folder: a scanner started afresh recognises them at once, without the chat.
  auto restarted = scanner();
  EXPECT_EQ(restarted->LearnedCount(), 5);
  found = scanBoard(*restarted, image, nullptr);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, expected);
}

TEST_F(LearnedScanTest, AContradictedTemplateIsDroppedAndItsCardNotPlaced) {
  // The strip of one card kept under another's name, as if learned wrongly.
  const watch::Image4 image = boardCapture(kAltBoard, CardLook::kAlt);
  {
    watch::CardLearner learner;
    announce(learner, kAltBoard);
    const auto outcomes = learner.Learn(image, {});
    ASSERT_EQ(outcomes.size(), 5u);
    ASSERT_EQ(outcomes[0].status, watch::LearnStatus::kLearned);
    watch::LearnedTemplates store(m_folder.string());
    ASSERT_TRUE(store.Add(canvasCard(kAltBoard[1]), outcomes[0].strip));
  }
  const common::CanvasCard wrong = canvasCard(kAltBoard[1]);
  auto scan = scanner();
  ASSERT_EQ(scan->LearnedCount(), 1);
  // Without the chat the wrong template is believed.
  EXPECT_EQ(scanBoard(*scan, image, nullptr), (Placements{{watch::knownIndex(wrong), 2}}));

  watch::CardLearner learner;
  announce(learner, kAltBoard);
  const Placements found = scanBoard(*scan, image, &learner);
  // The chat wins: the wrong card is not placed, and its template and file are gone; the
  // announced cards are learned from the same capture.
  for (const auto& [card, slot] : found) EXPECT_NE(card, watch::knownIndex(wrong)) << slot;
  EXPECT_EQ(found, Placements{});
  EXPECT_EQ(scan->LearnedCount(), 5);
  watch::LearnedTemplates reread(m_folder.string());
  reread.Load();
  ASSERT_NE(reread.Get(canvasCard(kAltBoard[0])), nullptr);
  ASSERT_NE(reread.Get(wrong), nullptr);
  EXPECT_NE(*reread.Get(wrong), *reread.Get(canvasCard(kAltBoard[0])))
      << "the contradicted strip came back";
}

TEST_F(LearnedScanTest, TheDefaultLookScansAsWithTheBuiltInTemplatesAndLearnsNothing) {
  auto scan = scanner();
  watch::CardTemplates builtIn(builtInTemplate,
                               [](const std::string& name) { ADD_FAILURE() << name; });
  watch::CardLearner learner;
  for (int deal = 0; deal < 20; ++deal) {
    std::vector<DealtCard> board;
    for (int j = 0; j < 5; ++j) {
      const int k = (deal * 5 + j * 11) % 52;
      board.push_back({k / 4 + 2, k % 4});
    }
    for (std::size_t shown = 0; shown <= board.size(); ++shown) {
      const std::vector<DealtCard> part(board.begin(), board.begin() + shown);
      if (shown >= 3) announce(learner, part);
      const watch::Image4 image = boardCapture(part, CardLook::kDefault);
      Placements expected;
      const watch::ScanSummary plain = watch::partyScan(
          image, watch::ScanMode::kBoard, builtIn, [&](common::CanvasCard card, int slot) {
            expected.push_back({watch::knownIndex(card), slot});
          });
      EXPECT_EQ(scanBoard(*scan, image, &learner), expected) << "deal " << deal << ", " << shown;
      EXPECT_EQ(static_cast<std::size_t>(plain.templatesTried), shown == 0 ? 4u : 52u);
    }
    Placements hole = scanHole(*scan, holeCapture(3, board[0], board[1], CardLook::kDefault));
    Placements expected = {{indexOf(board[0]), 0}, {indexOf(board[1]), 1}};
    std::sort(hole.begin(), hole.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hole, expected) << "deal " << deal;
  }
  EXPECT_EQ(scan->LearnedCount(), 0);
  EXPECT_FALSE(fs::exists(m_folder)) << "files written for the default look";
  EXPECT_EQ(m_missing, std::vector<std::string>{});
}

TEST_F(LearnedScanTest, ForgettingDropsEveryLearnedCardAtTheNextRequestOnly) {
  auto scan = scanner();
  watch::CardLearner learner;
  announce(learner, kAltBoard);
  const watch::Image4 image = boardCapture(kAltBoard, CardLook::kAlt);
  scanBoard(*scan, image, &learner);
  ASSERT_EQ(scan->LearnedCount(), 5);
  EXPECT_FALSE(scan->ForgetIfRequested());
  EXPECT_EQ(scan->LearnedCount(), 5);
  scan->RequestForget();
  EXPECT_TRUE(scan->ForgetIfRequested());
  EXPECT_EQ(scan->LearnedCount(), 0);
  EXPECT_FALSE(scan->ForgetIfRequested());
  EXPECT_EQ(scanBoard(*scan, image, nullptr), Placements{});
  EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(LearnedScanTest, EarlyStopOnlyOnDeucesOfTheImagesLook) {
  watch::CardTemplates templates(builtInTemplate,
                                 [](const std::string& name) { ADD_FAILURE() << name; });
  const watch::Image4 bare = boardCapture({}, CardLook::kAlt);
  const watch::Image4 board = boardCapture(kAltBoard, CardLook::kAlt);
  const auto tried = [&](const watch::Image4& image) {
    return watch::partyScan(image, watch::ScanMode::kBoard, templates, [](auto, int) {})
        .templatesTried;
  };
  // Built-in templates only: the deuces decide, as always.
  EXPECT_EQ(tried(bare), 4);
  // Learned cards, but not the four deuces: every template is tried.
  watch::CardLearner learner;
  announce(learner, kAltBoard);
  std::vector<watch::Image4> strips;
  for (const auto& outcome : learner.Learn(board, {})) strips.push_back(outcome.strip);
  ASSERT_EQ(strips.size(), 5u);
  std::array<const watch::Image4*, 52> learned{};
  for (std::size_t j = 0; j < strips.size(); ++j) {
    learned[static_cast<std::size_t>(indexOf(kAltBoard[j]))] = &strips[j];
  }
  templates.SetLearned(learned);
  EXPECT_EQ(tried(bare), 52);
  EXPECT_EQ(tried(board), 52);
  // All four deuces learned (here: stand-ins cut from this look's cards): they decide again.
  for (int suit = 0; suit < 4; ++suit) learned[static_cast<std::size_t>(suit)] = &strips[0];
  templates.SetLearned(learned);
  EXPECT_EQ(tried(bare), 4);
}

}  // namespace
}  // namespace tablesim
