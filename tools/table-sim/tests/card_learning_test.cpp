// The card learner against the simulated client's pictures: every card's strip learned from
// board captures in every position, the captures it must refuse, and the learned templates
// recognising the same cards in every seat's hole-card capture. Each test runs over the
// client's card looks, one row per look.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/table-sim/random_dealer.h"
#include "tools/table-sim/scenario.h"
#include "tools/table-sim/table_layout.h"
#include "watch/board_announcement.h"
#include "watch/card_learner.h"
#include "watch/card_scan.h"
#include "watch/image4.h"

namespace tablesim {
namespace {

constexpr int kCards = 52;

DealtCard cardAt(int k) { return {k / 4 + 2, k % 4}; }
common::CanvasCard canvasCard(const DealtCard& card) { return {card.rank, card.suit}; }
std::string textOf(const common::CanvasCard& card) { return cardText({card.rank, card.suit}); }

// A look of the client's cards: how it draws the part (x1, y1)..(x2, y2) of its window.
struct Look {
  const char* name;
  std::function<platform::RgbImage(const Deal&, int, int, int, int)> render;
};

void PrintTo(const Look& look, std::ostream* out) { *out << look.name; }

const Look kLooks[] = {
    {"default", [](const Deal& deal, int x1, int y1, int x2,
                   int y2) { return renderRegion(deal, x1, y1, x2, y2, CardLook::kDefault); }},
    {"alt", [](const Deal& deal, int x1, int y1, int x2,
               int y2) { return renderRegion(deal, x1, y1, x2, y2, CardLook::kAlt); }},
};

class CardLearningTest : public testing::TestWithParam<Look> {
 protected:
  watch::Image4 capture(const Deal& deal, const watch::Region& region) const {
    return watch::reduceToPalette(
        GetParam().render(deal, region.x1, region.y1, region.x2, region.y2));
  }
  watch::Image4 boardCapture(const std::vector<DealtCard>& board) const {
    Deal deal;
    deal.board = board;
    return capture(deal, watch::boardRegion);
  }
};

// The chat's announcements of `board` (3 to 5 cards) as the client writes them.
void announceBoard(watch::CardLearner& learner, const std::vector<DealtCard>& board) {
  const std::optional<watch::BoardAnnouncement> flop = watch::ParseBoardAnnouncement(
      chat::dealingFlop({board.begin(), board.begin() + std::min<std::size_t>(3, board.size())}));
  ASSERT_TRUE(flop.has_value());
  learner.Announce(*flop);
  if (board.size() > 3)
    learner.Announce(*watch::ParseBoardAnnouncement(chat::dealingTurn(board[3])));
  if (board.size() > 4)
    learner.Announce(*watch::ParseBoardAnnouncement(chat::dealingRiver(board[4])));
}

std::string statusName(watch::LearnStatus status) {
  switch (status) {
    case watch::LearnStatus::kLearned: return "learned";
    case watch::LearnStatus::kBoardMismatch: return "board mismatch";
    case watch::LearnStatus::kNoCornerMark: return "no corner mark";
    case watch::LearnStatus::kNoRoom: return "no room";
    case watch::LearnStatus::kBackgroundCorner: return "background corner";
    case watch::LearnStatus::kNotUnique: return "not unique";
    case watch::LearnStatus::kWrongSlot: return "wrong slot";
    case watch::LearnStatus::kTooCloseToKnown: return "too close to a known template";
  }
  return "?";
}

// Each outcome as "card@position:status", in the learner's order.
std::string describe(const std::vector<watch::LearnOutcome>& outcomes) {
  std::ostringstream out;
  for (const auto& o : outcomes) {
    out << textOf(o.announced.card) << "@" << o.announced.position << ":" << statusName(o.status)
        << " ";
  }
  return out.str();
}

// `strip` with its first `count` pixels (from the top of column 0, column by column) changed.
watch::Image4 withPixelsChanged(const watch::Image4& strip, int count) {
  watch::Image4 changed = strip;
  for (int i = 0; i < count; ++i) {
    const int x = i / 24;
    const int y = 23 - i % 24;
    changed.setIndex(x, y, static_cast<std::uint8_t>((strip.index(x, y) + 1) % 16));
  }
  return changed;
}

// A card other than k, varied by `salt`.
int otherCard(int k, int salt) { return (k + 1 + salt % (kCards - 1)) % kCards; }

TEST_P(CardLearningTest, EveryCardIsLearnedInEveryBoardPositionAsTheSameStripInItsSlot) {
  int failures = 0;
  for (int k = 0; k < kCards; ++k) {
    std::optional<watch::Image4> strip;
    for (int position = 0; position < watch::kBoardPositions; ++position) {
      // Boards of 3, 4 and 5 cards that hold card k at `position`.
      for (int size = std::max(3, position + 1); size <= watch::kBoardPositions; ++size) {
        std::vector<DealtCard> board;
        for (int j = 0; j < size - 1; ++j) board.push_back(cardAt(otherCard(k, position + 11 * j)));
        board.insert(board.begin() + position, cardAt(k));
        const watch::Image4 image = boardCapture(board);
        watch::CardLearner learner;
        announceBoard(learner, board);
        const std::vector<watch::LearnOutcome> outcomes = learner.Learn(image, {});
        ASSERT_EQ(outcomes.size(), board.size());
        const watch::LearnOutcome& outcome = outcomes[static_cast<std::size_t>(position)];
        const std::string what = textOf(canvasCard(cardAt(k))) + " at " + std::to_string(position) +
                                 " of " + std::to_string(size) + ": " + describe(outcomes);
        if (outcome.status != watch::LearnStatus::kLearned && ++failures <= 10) {
          ADD_FAILURE() << what;
        }
        if (outcome.status != watch::LearnStatus::kLearned) continue;
        EXPECT_EQ(outcome.announced.card, canvasCard(cardAt(k)));
        // The scanner finds it where it was cut and places it in the announced slot.
        const watch::TemplateMatch found = watch::FindTemplate(image, outcome.strip);
        EXPECT_TRUE(found.found && found.x == outcome.x && found.y == outcome.y) << what;
        EXPECT_EQ(found.x / 58, position) << what;
        if (!strip) strip = outcome.strip;
        EXPECT_EQ(outcome.strip, *strip) << what << ": another strip than at the first place";
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

// All 52 learned deal by deal, each new strip checked against those learned before it, then
// used as the scanner's templates on every seat's hole cards and on the board.
class LearnedAll : public CardLearningTest {
 protected:
  void SetUp() override {
    std::array<std::optional<watch::Image4>, kCards> learned;
    watch::KnownTemplates known{};
    // Boards of five that walk through the deck, each card dealt in several positions.
    for (int deal = 0; deal < 3 * kCards && std::count(known.begin(), known.end(), nullptr) > 0;
         ++deal) {
      std::vector<DealtCard> board;
      for (int j = 0; j < 5; ++j) board.push_back(cardAt((deal * 5 + j * 11) % kCards));
      watch::CardLearner learner;
      announceBoard(learner, board);
      for (const auto& outcome : learner.Learn(boardCapture(board), known)) {
        if (outcome.status != watch::LearnStatus::kLearned) continue;
        const auto k = static_cast<std::size_t>(watch::knownIndex(outcome.announced.card));
        learned[k] = outcome.strip;
        known[k] = &*learned[k];
      }
    }
    for (int k = 0; k < kCards; ++k) {
      ASSERT_TRUE(learned[static_cast<std::size_t>(k)].has_value())
          << textOf(canvasCard(cardAt(k))) << " never learned";
    }
    m_learned = learned;
  }

  // The scanner's templates: the learned strips only.
  watch::CardTemplates templates() const {
    return watch::CardTemplates(
        [this](const std::string& name) -> std::optional<watch::Image4> {
          for (int k = 0; k < kCards; ++k) {
            if (watch::CardTemplates::ResourceName(k / 4 + 2, k % 4) == name) {
              return m_learned[static_cast<std::size_t>(k)];
            }
          }
          return std::nullopt;
        },
        [](const std::string& name) { ADD_FAILURE() << "no learned template for " << name; });
  }

  std::array<std::optional<watch::Image4>, kCards> m_learned;
};

TEST_P(LearnedAll, LearnedStripsStayApartBeyondTheScannersTolerance) {
  int closest = 24 * 5;
  std::string pair;
  for (int a = 0; a < kCards; ++a) {
    for (int b = a + 1; b < kCards; ++b) {
      const int differing = watch::differingPixels(*m_learned[static_cast<std::size_t>(a)],
                                                   *m_learned[static_cast<std::size_t>(b)]);
      if (differing < closest) {
        closest = differing;
        pair = textOf(canvasCard(cardAt(a))) + " " + textOf(canvasCard(cardAt(b)));
      }
    }
  }
  RecordProperty("closest_pair", pair + " " + std::to_string(closest));
  EXPECT_GT(closest, 5) << pair;
}

TEST_P(LearnedAll, RecogniseEveryCardInEitherHolePositionOfEverySeatAndOnTheBoard) {
  watch::CardTemplates learned = templates();
  int failures = 0;
  const auto check = [&](const std::string& what, const Deal& deal, const watch::Region& region,
                         watch::ScanMode mode, std::vector<std::pair<int, int>> expected) {
    std::vector<std::pair<int, int>> found;  // (card index, slot)
    watch::partyScan(capture(deal, region), mode, learned, [&](common::CanvasCard card, int slot) {
      found.push_back({watch::knownIndex(card), slot});
    });
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    if (found != expected && ++failures <= 10) ADD_FAILURE() << what;
  };
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    const watch::Region& region = watch::seatHoleRegions[static_cast<std::size_t>(seat - 1)];
    for (int k = 0; k < kCards; ++k) {
      for (const int other : {otherCard(k, seat), otherCard(k, 7 * seat)}) {
        for (const bool first : {true, false}) {
          const int a = first ? k : other;
          const int b = first ? other : k;
          Deal deal;
          deal.seats[static_cast<std::size_t>(seat - 1)] =
              std::array<DealtCard, 2>{cardAt(a), cardAt(b)};
          check("seat " + std::to_string(seat) + " " + textOf(canvasCard(cardAt(a))) + " " +
                    textOf(canvasCard(cardAt(b))),
                deal, region, watch::ScanMode::kHole, {{a, 0}, {b, 1}});
        }
      }
    }
  }
  for (int k = 0; k < kCards; ++k) {
    Deal deal;
    std::vector<std::pair<int, int>> expected;
    for (int j = 0; j < 5; ++j) {
      const int card = j == k % 5 ? k : otherCard(k, 13 * j + 3);
      deal.board.push_back(cardAt(card));
      expected.push_back({card, j + 2});
    }
    check("board with " + textOf(canvasCard(cardAt(k))), deal, watch::boardRegion,
          watch::ScanMode::kBoard, expected);
  }
  EXPECT_EQ(failures, 0);
}

TEST_P(CardLearningTest, RefusesCapturesThatDoNotShowTheAnnouncedBoard) {
  const std::vector<DealtCard> five = {cardAt(12), cardAt(30), cardAt(7), cardAt(44), cardAt(1)};
  const std::vector<DealtCard> flop(five.begin(), five.begin() + 3);
  const std::vector<DealtCard> turn(five.begin(), five.begin() + 4);
  struct Case {
    const char* what;
    std::vector<DealtCard> announced;
    std::vector<DealtCard> shown;
  };
  const Case cases[] = {
      {"a flop, no cards on the screen", flop, {}},
      {"a flop, the board of the hand before on the screen", flop, five},
      {"a turn, only the flop on the screen", turn, flop},
      {"a river, the turn not drawn yet", five, turn},
  };
  for (const Case& c : cases) {
    watch::CardLearner learner;
    announceBoard(learner, c.announced);
    const auto outcomes = learner.Learn(boardCapture(c.shown), {});
    EXPECT_EQ(outcomes.size(), c.announced.size()) << c.what;
    for (const auto& outcome : outcomes) {
      EXPECT_EQ(outcome.status, watch::LearnStatus::kBoardMismatch)
          << c.what << ": " << describe(outcomes);
    }
  }
  // A line whose card text is not a card announces nothing, so nothing is tried.
  watch::CardLearner learner;
  EXPECT_FALSE(watch::ParseBoardAnnouncement("Dealer: ** Dealing Flop ** [ Ah, Zz, 2d ]"));
  EXPECT_TRUE(learner.Learn(boardCapture(flop), {}).empty());
  // A new game forgets the board announced before it.
  announceBoard(learner, flop);
  learner.NewHand();
  EXPECT_TRUE(learner.Learn(boardCapture(flop), {}).empty());
}

TEST_P(CardLearningTest, RefusesAStripShownTwice) {
  // The client shows the first card twice while the chat names another in its place.
  const std::vector<DealtCard> announced = {cardAt(20), cardAt(33), cardAt(5)};
  const std::vector<DealtCard> shown = {cardAt(20), cardAt(20), cardAt(5)};
  watch::CardLearner learner;
  announceBoard(learner, announced);
  const auto outcomes = learner.Learn(boardCapture(shown), {});
  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].status, watch::LearnStatus::kNotUnique) << describe(outcomes);
  EXPECT_EQ(outcomes[1].status, watch::LearnStatus::kNotUnique) << describe(outcomes);
  EXPECT_EQ(outcomes[2].status, watch::LearnStatus::kLearned) << describe(outcomes);
}

TEST_P(CardLearningTest, RefusesAStripWithinTheToleranceOfAnotherCardsTemplate) {
  const std::vector<DealtCard> flop = {cardAt(40), cardAt(9), cardAt(27)};
  const watch::Image4 image = boardCapture(flop);
  watch::CardLearner learner;
  announceBoard(learner, flop);
  const auto fresh = learner.Learn(image, {});
  ASSERT_EQ(fresh.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(fresh[i].status, watch::LearnStatus::kLearned) << describe(fresh);
  }
  // Another card's known template: the first card's strip with some pixels changed. Within the
  // tolerance the strip is refused and a column beside it is cut instead, one that is not.
  const common::CanvasCard other = canvasCard(cardAt(50));
  for (const int changed : {0, 1, 5, 6, 12}) {
    const watch::Image4 near = withPixelsChanged(fresh[0].strip, changed);
    watch::KnownTemplates known{};
    known[static_cast<std::size_t>(watch::knownIndex(other))] = &near;
    const auto outcomes = learner.Learn(image, known);
    ASSERT_EQ(outcomes.size(), 3u);
    SCOPED_TRACE(std::to_string(changed) + " pixels changed: " + describe(outcomes));
    EXPECT_EQ(outcomes[0].status, watch::LearnStatus::kLearned);
    EXPECT_EQ(outcomes[0].strip == fresh[0].strip, changed > 5);
    EXPECT_GT(watch::differingPixels(outcomes[0].strip, near), 5);
    EXPECT_EQ(outcomes[1].status, watch::LearnStatus::kLearned);
    EXPECT_EQ(outcomes[2].status, watch::LearnStatus::kLearned);
  }
  // Every column that may be cut is within the tolerance of another card's template: refused,
  // with the card it resembles, and tried again at the next capture.
  std::vector<watch::Image4> nearStrips;
  for (int dx = -2; dx <= 3; ++dx) {
    watch::Image4 strip(5, 24);
    for (int i = 0; i < 5; ++i) {
      for (int j = 0; j < 24; ++j)
        strip.setIndex(i, j, image.index(fresh[0].x + dx + i, fresh[0].y + j));
    }
    nearStrips.push_back(withPixelsChanged(strip, 3));
  }
  watch::KnownTemplates known{};
  for (std::size_t i = 0; i < nearStrips.size(); ++i) known[51 - i] = &nearStrips[i];
  const auto refused = learner.Learn(image, known);
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(refused[0].status, watch::LearnStatus::kTooCloseToKnown) << describe(refused);
  ASSERT_TRUE(refused[0].closeTo.has_value());
  EXPECT_GE(watch::knownIndex(*refused[0].closeTo), 51 - static_cast<int>(nearStrips.size()) + 1);
  EXPECT_EQ(learner.Learn(image, known).size(), 3u);
  // Its own card's template is no reason to refuse: a known card is not tried at all.
  watch::KnownTemplates own{};
  own[static_cast<std::size_t>(watch::knownIndex(canvasCard(flop[0])))] = &fresh[0].strip;
  const auto outcomes = learner.Learn(image, own);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0].announced.position, 1);
}

// The random dealer's seeded series watched as the program watches it: after every step the
// board is captured, the chat's lines reach the learner, the strips it cuts are kept, and the
// board is scanned with them. No learned template ever finds a card other than its own, and
// every card is learned; how many hands that took is reported.
TEST_P(CardLearningTest, ASeededSeriesTeachesEveryCardWithoutAWrongPlacement) {
  RandomOptions options;
  options.seed = 7;
  RandomDealer dealer(options);
  watch::CardLearner learner;
  std::array<std::optional<watch::Image4>, kCards> learned;
  int learnedCount = 0;
  int hands = 0;
  int wrong = 0;
  Deal deal;
  for (int steps = 0; learnedCount < kCards && hands <= 1000; ++steps) {
    const std::optional<Step> step = dealer.NextStep();
    ASSERT_TRUE(step.has_value());
    switch (step->kind) {
      case StepKind::Chat:
        if (watch::StartsNewGame(step->text)) {
          // The client takes every card off the table before it writes a new game's line.
          deal = Deal{};
          learner.NewHand();
          ++hands;
        }
        if (const auto announced = watch::ParseBoardAnnouncement(step->text)) {
          learner.Announce(*announced);
        }
        break;
      case StepKind::Hole:
        deal.seats[static_cast<std::size_t>(step->seat - 1)] =
            std::array<DealtCard, 2>{step->cards[0], step->cards[1]};
        break;
      case StepKind::Muck: deal.seats[static_cast<std::size_t>(step->seat - 1)].reset(); break;
      case StepKind::Board:
        for (const DealtCard& card : step->cards) deal.board.push_back(card);
        break;
      case StepKind::Clear: deal = Deal{}; break;
      case StepKind::Pause: break;
    }
    const watch::Image4 image = capture(deal, watch::boardRegion);
    watch::KnownTemplates known{};
    for (int k = 0; k < kCards; ++k) {
      if (learned[static_cast<std::size_t>(k)]) known[static_cast<std::size_t>(k)] = &*learned[k];
    }
    for (const watch::LearnOutcome& outcome : learner.Learn(image, known)) {
      if (outcome.status != watch::LearnStatus::kLearned) continue;
      learned[static_cast<std::size_t>(watch::knownIndex(outcome.announced.card))] = outcome.strip;
      ++learnedCount;
    }
    for (int k = 0; k < kCards; ++k) {
      if (!learned[static_cast<std::size_t>(k)]) continue;
      const watch::TemplateMatch match = watch::FindTemplate(image, *learned[k]);
      if (!match.found) continue;
      const std::size_t slot = static_cast<std::size_t>(match.x / 58);
      const bool right =
          slot < deal.board.size() && canvasCard(deal.board[slot]) == canvasCard(cardAt(k));
      if (!right && ++wrong <= 5) {
        ADD_FAILURE() << "hand " << hands << ": " << textOf(canvasCard(cardAt(k)))
                      << " found in board slot " << slot;
      }
    }
  }
  EXPECT_EQ(learnedCount, kCards) << "after " << hands << " hands";
  EXPECT_EQ(wrong, 0);
  RecordProperty("hands_until_all_learned", hands);
  std::printf("%s look: all %d cards learned in %d hands of seed %u\n", GetParam().name,
              learnedCount, hands, options.seed);
}

INSTANTIATE_TEST_SUITE_P(Looks, CardLearningTest, testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Looks, LearnedAll, testing::ValuesIn(kLooks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tablesim
