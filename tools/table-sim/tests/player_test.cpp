#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/table-sim/player.h"
#include "tools/table-sim/scenario.h"

namespace tablesim {
namespace {

struct Shown {
  std::int64_t ms;
  std::string what;
  friend bool operator==(const Shown&, const Shown&) = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s) { return out << s.ms << " " << s.what; }

std::string describe(const Step& step) {
  std::string cards;
  for (const auto& c : step.cards) cards += " " + cardText(c);
  switch (step.kind) {
    case StepKind::Chat: return step.text;
    case StepKind::Hole: return "hole " + std::to_string(step.seat) + cards;
    case StepKind::Muck: return "muck " + std::to_string(step.seat);
    case StepKind::Board: return "board" + cards;
    case StepKind::Clear: return "clear";
    case StepKind::Pause: return "pause";
  }
  return "?";
}

// Plays `scenario` on a simulated clock that starts at 1000: each action is shown when it is
// due, plus `lateMs` for chat lines (a slow display), and the table is checked to hold what
// the shown steps put there.
std::vector<Shown> play(const std::string& scenario, Pace pace, std::int64_t lateMs = 0) {
  auto parsed = parseScenario(scenario);
  EXPECT_EQ(parsed.error, "");
  ScenarioSource source(parsed.steps);
  Player player(source, pace, 1000);
  std::vector<Shown> shown;
  std::int64_t now = 1000;
  while (const auto action = player.Next()) {
    // Asking again before showing changes nothing.
    const auto again = player.Next();
    EXPECT_TRUE(again && again->dueMs == action->dueMs &&
                describe(again->step) == describe(action->step));
    EXPECT_GE(action->dueMs, now);
    now = action->dueMs + (action->step.kind == StepKind::Chat ? lateMs : 0);
    player.Shown(now);
    shown.push_back({now, describe(action->step)});
  }
  return shown;
}

TEST(PlayerTest, StepsComeOneIntervalApartScaledBySpeed) {
  const std::string scenario =
      "blinds 5 10\n"
      "game 1\n"
      "wait 1000\n"
      "small Ann 5\n"
      "& big Bob 10\n"
      "wait 300\n"
      "& call Cy 10\n";
  EXPECT_EQ(play(scenario, {.lineIntervalMs = 100, .speed = 1.0}),
            (std::vector<Shown>{{1100, "Dealer: Blinds (5/10)"},
                                {1200, "Dealer: Game #1 starts."},
                                {2300, "Dealer: Ann posts small blind [$5]"},
                                {2300, "Dealer: Bob posts big blind [$10]"},
                                {2600, "Dealer: Cy calls [$10]"}}));
  EXPECT_EQ(play(scenario, {.lineIntervalMs = 100, .speed = 2.0}),
            (std::vector<Shown>{{1050, "Dealer: Blinds (5/10)"},
                                {1100, "Dealer: Game #1 starts."},
                                {1650, "Dealer: Ann posts small blind [$5]"},
                                {1650, "Dealer: Bob posts big blind [$10]"},
                                {1800, "Dealer: Cy calls [$10]"}}));
}

// The table is emptied before a game line while cards are on it, and the next hand's cards
// wait until 1.5 s after the line, at any speed; everything after a delayed card moves with it.
TEST(PlayerTest, GameLinesFollowAnEmptyTableAndCardsWaitForThem) {
  const std::string scenario =
      "game 1\n"
      "hole 1 Ah Kd\n"
      "flop 2c 3c 4c\n"
      "game 2\n"
      "hole 1 Qs Qh\n"
      "& hole 2 Jc Jd\n"
      "call Ann 10\n"
      "game 3\n"
      "wait 2000\n"
      "flop 5d 6d 7d\n";
  for (const double speed : {1.0, 4.0}) {
    const auto shown = play(scenario, {.lineIntervalMs = 400, .speed = speed});
    // The steps in order, with the clear in front of the second game line only: the table was
    // already empty before the first and the third.
    std::vector<std::string> order;
    for (const auto& s : shown) order.push_back(s.what);
    EXPECT_EQ(order, (std::vector<std::string>{
                         "Dealer: Game #1 starts.", "hole 1 Ah Kd", "board 2c 3c 4c",
                         "Dealer: ** Dealing Flop ** [ 2c, 3c, 4c ]", "clear",
                         "Dealer: Game #2 starts.", "hole 1 Qs Qh", "hole 2 Jc Jd",
                         "Dealer: Ann calls [$10]", "clear", "Dealer: Game #3 starts.",
                         "board 5d 6d 7d", "Dealer: ** Dealing Flop ** [ 5d, 6d, 7d ]"}))
        << "speed " << speed;
    ASSERT_EQ(shown.size(), order.size());
    const auto interval = static_cast<std::int64_t>(400 / speed);
    EXPECT_EQ(shown[1].ms - shown[0].ms, kCardsAfterGameMs) << "speed " << speed;
    EXPECT_EQ(shown[5].ms, shown[4].ms) << "the game line follows its clear at once";
    EXPECT_EQ(shown[6].ms - shown[5].ms, kCardsAfterGameMs);
    EXPECT_EQ(shown[7].ms, shown[6].ms);
    EXPECT_EQ(shown[8].ms - shown[7].ms, interval) << "the call keeps its interval";
    // A pause longer than the contract's wait is kept as it is.
    EXPECT_EQ(
        shown[11].ms - shown[10].ms,
        std::max<std::int64_t>(kCardsAfterGameMs, static_cast<std::int64_t>((2000 + 400) / speed)));
  }
}

// The wait counts from when the game line was really written, not from when it was due.
TEST(PlayerTest, CardsWaitForTheGameLineAsShownNotAsPlanned) {
  const auto shown = play("game 1\nhole 1 Ah Kd\n", {.lineIntervalMs = 100}, 700);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (Shown{1800, "Dealer: Game #1 starts."}));
  EXPECT_EQ(shown[1], (Shown{1800 + kCardsAfterGameMs, "hole 1 Ah Kd"}));
}

TEST(PlayerTest, TheDealFollowsTheShownSteps) {
  auto parsed = parseScenario(
      "hole 1 Ah Kd\nhole 4 2c 2d\nflop 3h 4h 5h\nturn 6h\nmuck 4\nriver 7h\nhole 1 8s 9s\n");
  ASSERT_EQ(parsed.error, "");
  ScenarioSource source(parsed.steps);
  Player player(source, {}, 0);
  while (const auto action = player.Next()) player.Shown(action->dueMs);
  const Deal& deal = player.deal();
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    EXPECT_EQ(deal.seats[static_cast<std::size_t>(seat - 1)].has_value(), seat == 1) << seat;
  }
  ASSERT_TRUE(deal.seats[0].has_value());
  EXPECT_EQ(cardText((*deal.seats[0])[0]) + cardText((*deal.seats[0])[1]), "8s9s");
  std::string board;
  for (const auto& c : deal.board) board += cardText(c);
  EXPECT_EQ(board, "3h4h5h6h7h");

  auto cleared = parseScenario("hole 1 Ah Kd\nflop 3h 4h 5h\nclear\n");
  ScenarioSource clearSource(cleared.steps);
  Player clearPlayer(clearSource, {}, 0);
  while (const auto action = clearPlayer.Next()) clearPlayer.Shown(action->dueMs);
  EXPECT_TRUE(isEmpty(clearPlayer.deal()));
}

}  // namespace
}  // namespace tablesim
