// The scanner against the simulated client's own pictures: every card, wherever the client
// draws it, is found in its slot with the templates the program embeds, and nothing else is.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "tools/table-sim/scenario.h"
#include "tools/table-sim/table_layout.h"
#include "tools/table-sim/tests/placed_cards.h"
#include "watch/card_scan.h"
#include "watch/image4.h"

namespace tablesim {
namespace {

constexpr int kCards = 52;

DealtCard cardAt(int k) { return {k / 4 + 2, k % 4}; }

// The templates as the program loads them: the embedded BMP files, decoded. Shared by every
// test of the program, as the program shares them between its scans.
watch::CardTemplates& embeddedTemplates() {
  static watch::CardTemplates templates(
      [](const std::string& name) -> std::optional<watch::Image4> {
        const auto bytes = resources::findResource(name);
        if (!bytes) return std::nullopt;
        return watch::decodeBmp4(*bytes);
      },
      [](const std::string& name) { ADD_FAILURE() << "cannot load " << name; });
  return templates;
}

struct ScanResult {
  std::vector<Placed> found;  // sorted
  watch::ScanSummary summary;
};

ScanResult scanRegion(const Deal& deal, const watch::Region& region, watch::ScanMode mode) {
  const watch::Image4 image =
      watch::reduceToPalette(renderRegion(deal, region.x1, region.y1, region.x2, region.y2));
  ScanResult result;
  result.summary =
      watch::partyScan(image, mode, embeddedTemplates(), [&](common::CanvasCard card, int slot) {
        result.found.push_back({card.rank, card.suit, slot});
      });
  std::sort(result.found.begin(), result.found.end());
  return result;
}

// Where each card's own template matches in the image, for failure reports: it tells which
// strip another card's template took for its own.
std::string whereTemplatesMatch(const Deal& deal, const watch::Region& region,
                                const std::vector<Placed>& cards) {
  const watch::Image4 image =
      watch::reduceToPalette(renderRegion(deal, region.x1, region.y1, region.x2, region.y2));
  std::ostringstream out;
  for (const auto& c : cards) {
    const watch::Image4* templ = embeddedTemplates().Get(c.rank, c.suit);
    if (templ == nullptr) continue;
    const watch::TemplateMatch m = watch::FindTemplate(image, *templ);
    out << ' ' << cardText({c.rank, c.suit}) << ":";
    if (m.found) {
      out << "found at (" << m.x << ", " << m.y << ")";
    } else {
      out << "best " << m.score;
    }
  }
  return out.str();
}

// Collects the failing cases of a long loop and reports them together, the first few in full.
class Failures {
 public:
  void check(const std::string& what, const Deal& deal, const watch::Region& region,
             watch::ScanMode mode, std::vector<Placed> expected) {
    ++m_checked;
    std::sort(expected.begin(), expected.end());
    const ScanResult result = scanRegion(deal, region, mode);
    if (result.found == expected) return;
    ++m_failed;
    if (m_failed > 25) return;
    // Each card placed or found once, whatever its slot.
    std::vector<Placed> involved;
    for (const auto& list : {expected, result.found}) {
      for (const auto& c : list) {
        const Placed card{c.rank, c.suit, 0};
        if (std::find(involved.begin(), involved.end(), card) == involved.end()) {
          involved.push_back(card);
        }
      }
    }
    m_report << what << ": placed" << describe(expected) << ", found" << describe(result.found)
             << " (templates tried " << result.summary.templatesTried << ", best score "
             << result.summary.bestScore << ");" << whereTemplatesMatch(deal, region, involved)
             << '\n';
  }

  ~Failures() {
    EXPECT_EQ(m_failed, 0) << m_failed << " of " << m_checked << " scans wrong; the first:\n"
                           << m_report.str();
  }

 private:
  int m_checked = 0;
  int m_failed = 0;
  std::ostringstream m_report;
};

const watch::Region& seatRegion(int seat) {
  return watch::seatHoleRegions[static_cast<std::size_t>(seat - 1)];
}

// A card other than k, varied by `salt`.
int otherCard(int k, int salt) { return (k + 1 + salt % (kCards - 1)) % kCards; }

void checkHolePair(Failures& failures, int seat, int first, int second) {
  Deal deal;
  deal.seats[static_cast<std::size_t>(seat - 1)] =
      std::array<DealtCard, 2>{cardAt(first), cardAt(second)};
  const DealtCard a = cardAt(first);
  const DealtCard b = cardAt(second);
  failures.check("seat " + std::to_string(seat) + " " + cardText(a) + " " + cardText(b), deal,
                 seatRegion(seat), watch::ScanMode::kHole,
                 {{a.rank, a.suit, 0}, {b.rank, b.suit, 1}});
}

// The board with `cards` (indexes), in positions 0, 1, ...
void checkBoard(Failures& failures, const std::vector<int>& cards) {
  Deal deal;
  std::vector<Placed> expected;
  std::string what = "board";
  for (std::size_t i = 0; i < cards.size(); ++i) {
    const DealtCard card = cardAt(cards[i]);
    deal.board.push_back(card);
    expected.push_back({card.rank, card.suit, static_cast<int>(i) + 2});
    what += " " + cardText(card);
  }
  failures.check(what, deal, watch::boardRegion, watch::ScanMode::kBoard, expected);
}

TEST(ScanProofTest, EveryCardInEitherHolePositionOfEverySeat) {
  Failures failures;
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    for (int k = 0; k < kCards; ++k) {
      checkHolePair(failures, seat, k, otherCard(k, seat));
      checkHolePair(failures, seat, otherCard(k, 7 * seat), k);
    }
  }
}

TEST(ScanProofTest, EveryCardInEveryBoardPosition) {
  Failures failures;
  for (int k = 0; k < kCards; ++k) {
    for (int position = 0; position < kBoardCardCount; ++position) {
      // Four distinct neighbours around card k.
      std::vector<int> cards;
      for (int j = 0; j < 4; ++j) cards.push_back(otherCard(k, position + 11 * j));
      cards.insert(cards.begin() + position, k);
      checkBoard(failures, cards);
      // The flop alone, and with the turn.
      if (position < 4) checkBoard(failures, {cards.begin(), cards.begin() + 4});
      if (position < 3) checkBoard(failures, {cards.begin(), cards.begin() + 3});
    }
  }
}

TEST(ScanProofTest, BareTableStopsAfterTheRankTwoTemplates) {
  // Every other seat and the board dealt: their cards stay out of the empty seat's rectangle.
  for (int empty = 0; empty <= kSeatCount; ++empty) {
    Deal deal;
    for (int seat = 1; seat <= kSeatCount; ++seat) {
      if (seat == empty) continue;
      deal.seats[static_cast<std::size_t>(seat - 1)] =
          std::array<DealtCard, 2>{cardAt(4 * seat), cardAt(4 * seat + 1)};
    }
    if (empty != 0) deal.board = {cardAt(51), cardAt(50), cardAt(49), cardAt(48), cardAt(47)};
    // empty == 0: the board rectangle is bare; otherwise that seat's.
    const bool board = empty == 0;
    SCOPED_TRACE(board ? std::string("board") : "seat " + std::to_string(empty));
    const ScanResult result = scanRegion(deal, board ? watch::boardRegion : seatRegion(empty),
                                         board ? watch::ScanMode::kBoard : watch::ScanMode::kHole);
    EXPECT_EQ(describe(result.found), describe({}));
    EXPECT_EQ(result.summary.templatesTried, 4);
    EXPECT_LT(result.summary.bestScore, 10);
  }
}

// Every ordered pair of hole cards at every seat, and every ordered pair of neighbours at
// every pair of adjacent board positions.
TEST(ScanProofSlow, EveryPairOfHoleCardsAtEverySeat) {
  Failures failures;
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    for (int a = 0; a < kCards; ++a) {
      for (int b = 0; b < kCards; ++b) {
        if (a != b) checkHolePair(failures, seat, a, b);
      }
    }
  }
}

TEST(ScanProofSlow, EveryPairOfNeighboursOnTheBoard) {
  Failures failures;
  for (int position = 0; position + 1 < kBoardCardCount; ++position) {
    for (int a = 0; a < kCards; ++a) {
      for (int b = 0; b < kCards; ++b) {
        if (a == b) continue;
        std::vector<int> cards;
        for (int salt = 0; cards.size() < 3; ++salt) {
          const int c = otherCard(a, salt * 5 + b);
          if (c != b && std::find(cards.begin(), cards.end(), c) == cards.end()) {
            cards.push_back(c);
          }
        }
        cards.insert(cards.begin() + position, {a, b});
        checkBoard(failures, cards);
      }
    }
  }
}

}  // namespace
}  // namespace tablesim
