#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/regex.hpp>

#include "common/shutdown.h"
#include "common/table_sink.h"
#include "platform/debug_output.h"
#include "watch/chat_parser.h"
#include "watch/hand_state.h"
#include "watch/tests/visible_text.h"

namespace watch {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using namespace std::string_view_literals;

struct Placement {
  int pos;
  int card;
  int suit;
  bool operator==(const Placement&) const = default;
};

class RecordingTable : public common::TableSink {
 public:
  void PostPlacement(common::CanvasCard card, int slot) override {
    placements.push_back({slot, card.rank, card.suit});
  }
  void RequestRepaint() override { ++repaints; }

  std::vector<Placement> placements;
  int repaints = 0;
};

const std::vector<Placement> kEmptyTable = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                            {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};

using Values = HandValues;

constexpr ChatParseOptions kNoPause{.pauseOnNewGame = false};

// One hand state and a recording table; debug lines are captured, not logged. None of these
// tests sends a stakes line in this process: that switches the rake schedule off for good.
class ChatParserTest : public ::testing::Test {
 protected:
  ChatParserTest() { state.Reset(); }

  // Parses one line without the new-game pause; the table records this line's calls only.
  bool parse(std::string_view line) {
    table = RecordingTable{};
    return ParseChatLine(line, state, table, kNoPause);
  }

  HandState state;
  RecordingTable table;
  std::vector<std::string> debugLines;
  platform::DebugCapture capture{[this](std::string_view line) { debugLines.emplace_back(line); }};
};

TEST_F(ChatParserTest, WorkedHandGivesEveryValueAfterEveryLine) {
  struct Step {
    std::string_view line;
    Values after;
    bool newGame;
    bool repaint;
    std::string_view potOdds;
    double potAfterRake;
  };
  const Step steps[] = {
      {"Dealer: Blinds (5/10)", {0, 0, 5, 10, 0}, false, false, "", 0},
      {"Dealer: Game #4711 starts.", {15, 0, 5, 10, 10}, true, true, "2.50:1", 15},
      {"Dealer: Ann posts small blind [$5]", {20, 1.00, 5, 10, 10}, false, true, "2.90:1", 19},
      {"Dealer: Bob posts big blind [$10]", {30, 1.50, 5, 10, 10}, false, true, "3.85:1", 28.5},
      // toCall 25 selects the top bracket, where 55 reaches the 1.50 step.
      {"Dealer: Cy raises [$25]", {55, 1.50, 5, 10, 25}, false, true, "3.14:1", 53.5},
      // toCall 0 selects the bottom bracket: the rake falls to 1.00; the pot is unchanged.
      {"Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]",
       {55, 1.00, 5, 10, 0},
       false,
       false,
       "1.00:1",
       54},
  };
  // As the chat reader hands lines over (with their "\r") and without it: same result.
  for (std::string_view ending : {""sv, "\r"sv}) {
    state.Reset();
    debugLines.clear();
    for (const Step& step : steps) {
      const std::string line = std::string(step.line) + std::string(ending);
      SCOPED_TRACE(visible(line));
      EXPECT_TRUE(parse(line));
      EXPECT_EQ(state.Load(), step.after);
      EXPECT_EQ(table.placements, step.newGame ? kEmptyTable : std::vector<Placement>{});
      EXPECT_EQ(table.repaints, step.repaint ? 1 : 0);
      EXPECT_EQ(PotOddsText(state), step.potOdds);
      EXPECT_DOUBLE_EQ(PotAfterRake(state), step.potAfterRake);
    }
    EXPECT_EQ(debugLines, std::vector<std::string>{"New Game!!\r\n"});
  }
}

// Each case starts from a hand in the middle of a betting round.
TEST_F(ChatParserTest, EdgesOfTheLineRules) {
  constexpr Values kStart = {30, 1.50, 5, 10, 10};
  struct Case {
    std::string line;
    bool recognised;
    Values after;
    bool newGame = false;
  };
  const std::string hugeCall = "Dealer: Zed calls [$" + std::string(330, '9') + "]";
  const Case cases[] = {
      // The exact whole line only. The pot of 25 then reaches only the 1.00 step.
      {"Dealer: There is no Small Blind in this hand", true, {25, 1.00, 5, 10, 10}},
      {"Dealer: There is no Small Blind in this hand\r", false, kStart},
      {" Dealer: There is no Small Blind in this hand", false, kStart},
      {"Dealer: There is no Small Blind in this hand\0"s, false, kStart},
      // Player names without spaces; amounts without thousands separators.
      {"Dealer: Ann Lee calls [$2]", false, kStart},
      {"Dealer: Ann calls [$1,000]", false, kStart},
      {"Dealer: Dan calls [$2.50]", true, {32.5, 1.50, 5, 10, 10}},
      {"Dealer: Dan calls [ 2.]", true, {32, 1.50, 5, 10, 10}},
      {"Dealer: Dan calls [\t $7]\r", true, {37, 1.50, 5, 10, 10}},
      {"Dealer: Dan calls [$2 ]", false, kStart},
      {"dealer: Dan calls [$2]", false, kStart},
      {"Dealer: Eve checks.", false, kStart},
      {"Dealer: Eve folds.", false, kStart},
      // Searched, not matched whole: text around the rule does not matter.
      {"12:01 Dealer: Dan bets [$4] (all-in)\r", true, {34, 1.50, 5, 10, 4}},
      {"Blinds(1/2)", true, {30, 1.50, 1, 2, 10}},
      {"Dealer: Blinds (0.5/1)", false, kStart},
      // Posts allow any text before the amount; their greedy ".*" takes the last bracketed
      // amount on the line.
      {"Dealer: Ann posts small blind [$5] and [$7]", true, {37, 1.50, 5, 10, 10}},
      {"Dealer: Bob posts big blind (dead) [$20]", true, {50, 2.50, 5, 10, 20}},
      {"Dealer: Bob posts big blind[$20]", false, kStart},
      // The last character of the new-game text is any character, "\r" included.
      {"Dealer: Game #12 starts", false, kStart},
      {"Dealer: Game #12 starts\r", true, {15, 0, 5, 10, 10}, true},
      // Blinds come first, and the new game uses them; the pot 3 reaches no rake step.
      {"Dealer: Blinds (1/2) Dealer: Game #7 starts.", true, {3, 0, 1, 2, 2}, true},
      // Calls before raises; the new betting round last, after the bet on the same line.
      {"Dealer: Ann calls [$2] Dealer: Bob raises [$6]", true, {38, 1.50, 5, 10, 6}},
      {"Dealer: Bob bets [$4] Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]",
       true,
       {34, 1.00, 5, 10, 0}},
      {"Dealer: ** Dealing Turn ** [ Kd ]\r", true, {30, 1.00, 5, 10, 0}},
      {"Dealer: ** Dealing River ** [ 2s ]", true, {30, 1.00, 5, 10, 0}},
      {"Dealer: ** Dealing Flop ** [Ah, 7c, 2d]", false, kStart},
      // NUL bytes are ordinary characters: they neither end the line nor count as spaces.
      {"\0Dealer: Bob bets [$4]\0"s, true, {34, 1.50, 5, 10, 4}},
      {"Dealer: Ann\0 calls [$2]"s, true, {32, 1.50, 5, 10, 10}},
      {"Dealer: Blinds\0(5/10)"s, false, kStart},
      {"Dealer: Blinds (0/0)", true, {30, 1.50, 0, 0, 10}},
      // Amounts up to 1e12 count; larger ones, or ones above 0 but below a millionth, leave
      // their rule out (and only that rule).
      {"Dealer: Blinds (1000000000000/1000000000000)", true, {30, 1.50, 1e12, 1e12, 10}},
      {"Dealer: Zed bets [$1000000000000.00]", true, {1e12 + 30, 3.00, 5, 10, 1e12}},
      {"Dealer: Zed calls [$0.000001]", true, {30.000001, 1.50, 5, 10, 10}},
      {"Dealer: Zed calls [$0.000]", true, kStart},
      {hugeCall, false, kStart},
      {"Dealer: Zed bets [$1000000000000.01]", false, kStart},
      {"Dealer: Zed raises [$0.0000009]", false, kStart},
      {"Dealer: Zed raises [$0." + std::string(400, '0') + "1]", false, kStart},
      {"Dealer: Blinds (5/" + std::string(330, '9') + ")", false, kStart},
      {"Dealer: Stakes (" + std::string(13, '9') + "/20)", false, kStart},
      {"Dealer: Game #9 starts. Dealer: Zed calls [$" + std::string(330, '9') + "]",
       true,
       {15, 0, 5, 10, 10},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(visible(c.line));
    state.Store(kStart);
    EXPECT_EQ(parse(c.line), c.recognised);
    EXPECT_EQ(state.Load(), c.after);
    EXPECT_EQ(table.placements, c.newGame ? kEmptyTable : std::vector<Placement>{});
    EXPECT_EQ(table.repaints, c.after.pot != kStart.pot ? 1 : 0);
  }
}

// Amounts and subtractions that the figures could not show: the pot stays finite and never
// goes below 0, and a debug line names the rule that left an amount out.
TEST_F(ChatParserTest, FiguresStayFiniteAndTheyNeverGoBelowZero) {
  state.Store({6, 0.50, 5, 10, 2});
  const std::string noSmallBlind = "Dealer: There is no Small Blind in this hand";
  EXPECT_TRUE(parse(noSmallBlind));
  EXPECT_EQ(state.Load(), (Values{1, 0.50, 5, 10, 2}));
  for (int repeat = 0; repeat < 3; ++repeat) {
    SCOPED_TRACE("no small blind again, " + std::to_string(repeat + 1));
    EXPECT_TRUE(parse(noSmallBlind));
    EXPECT_EQ(state.Load(), (Values{0, 0.50, 5, 10, 2}));
    EXPECT_EQ(table.repaints, repeat == 0 ? 1 : 0);
    EXPECT_EQ(PotAfterRake(state), 0);
    EXPECT_EQ(PotOddsText(state), "");
  }
  EXPECT_TRUE(debugLines.empty());

  EXPECT_FALSE(parse("Dealer: Zed calls [$" + std::string(330, '9') + "]\r"));
  EXPECT_EQ(debugLines,
            std::vector<std::string>{"Chat rule \"call\" skipped: amount out of range\n"});
  EXPECT_TRUE(parse("Dealer: Zed raises [$1000000000000]"));
  EXPECT_TRUE(parse("Dealer: Zed calls [$0.000001]"));
  EXPECT_TRUE(std::isfinite(state.pot.load()));
  const std::string odds = PotOddsText(state);
  EXPECT_TRUE(odds.ends_with(":1") && odds.find_first_of("in") == std::string::npos) << odds;
}

// Lines that change nothing but the rake: the bracket by toCall, the highest step that the
// pot reaches, the old rake kept below the first step; never a repaint.
TEST_F(ChatParserTest, RakeScheduleRunsAfterEveryLine) {
  constexpr double kOldRake = 0.25;
  struct Case {
    double pot;
    double toCall;
    double rake;
  };
  const Case cases[] = {
      {4.99, 0, kOldRake}, {5, 0, 0.50},      {11.99, 2, 0.50},        {12, 2, 0.75},
      {20, 2, 1.00},       {1000, 1, 1.00},   {19.99, 2.01, kOldRake}, {20, 2.01, 1.00},
      {45, 20, 2.00},      {60, 20, 3.00},    {500, 10, 3.00},         {39.99, 20.5, kOldRake},
      {40, 21, 1.00},      {99.99, 25, 2.50}, {100, 25, 3.00},         {-5, 0, kOldRake},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pot " + std::to_string(c.pot) + ", toCall " + std::to_string(c.toCall));
    state.Store({c.pot, kOldRake, 5, 10, c.toCall});
    EXPECT_FALSE(parse("Dealer: Eve checks.\r"));
    EXPECT_EQ(state.Load(), (Values{c.pot, c.rake, 5, 10, c.toCall}));
    EXPECT_EQ(table.repaints, 0);
  }
}

TEST(PotFiguresTest, PotOddsTextAndPotAfterRake) {
  struct Case {
    Values hand;
    std::string_view potOdds;
    double potAfterRake;
  };
  const Case cases[] = {
      {{0, 0, 5, 10, 10}, "", 0},
      {{0, 1.00, 5, 10, 0}, "", 0},
      {{3, 0, 1, 2, 0}, "1.00:1", 3},
      {{10, 0, 5, 10, 3}, "4.33:1", 10},
      {{55, 1.50, 5, 10, 25}, "3.14:1", 53.5},
      // A missing small blind can take the pot below the rake already counted.
      {{0.25, 0.50, 5, 10, 0}, "1.00:1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.hand));
    HandState state;
    state.Store(c.hand);
    EXPECT_EQ(PotOddsText(state), c.potOdds);
    EXPECT_DOUBLE_EQ(PotAfterRake(state), c.potAfterRake);
  }
  // The longest text there is: the largest double, two decimals.
  HandState state;
  state.Store({std::numeric_limits<double>::max(), 0, 0, 0, 1});
  const std::string longest = PotOddsText(state);
  EXPECT_EQ(longest.size(), 309u + 3 + 2);
  EXPECT_EQ(longest.substr(longest.size() - 5), ".00:1");
}

TEST_F(ChatParserTest, LongLinesAreParsedWhole) {
  const std::string filler(100'000, 'x');
  EXPECT_TRUE(parse(filler + " Dealer: Ann calls [$2]\r"));
  EXPECT_EQ(state.pot.load(), 2);
  EXPECT_TRUE(parse("Dealer: Ann calls [$3] " + filler));
  EXPECT_EQ(state.pot.load(), 5);
  EXPECT_FALSE(parse(filler));
  EXPECT_EQ(state.pot.load(), 5);
}

// Boost gives up on a search that backtracks too much; a long line of small-blind texts
// without an amount makes the small-blind search do that. The rule then counts as not
// matching, and the other rules still read the line.
TEST_F(ChatParserTest, SearchThatGivesUpCountsAsNoMatch) {
  std::string line = "Dealer: Ann calls [$2] ";
  while (line.size() < 200'000) line += "Dealer: x posts small blind ";
  const boost::regex smallBlindPost(
      R"re(Dealer: (\S+) posts small blind .*\[\s*\$?(\d+(\.\d*)?)\])re");
  boost::smatch match;
  ASSERT_THROW(boost::regex_search(line, match, smallBlindPost), std::runtime_error)
      << "the line no longer makes the library give up; make it longer";

  EXPECT_TRUE(parse(line));
  EXPECT_EQ(state.Load(), (Values{2, 0, 0, 0, 0}));
  EXPECT_EQ(table.repaints, 1);
}

TEST_F(ChatParserTest, NewGamePausesHalfASecondBeforeEmptyingTheTable) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(ParseChatLine("Dealer: Game #1 starts.\r", state, table));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 500ms);
  EXPECT_EQ(table.placements, kEmptyTable);
}

// Shutdown is requested once per process and never undone: in a child process.
TEST(ChatParserDeathTest, ShutdownEndsTheNewGamePauseAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::DebugCapture quiet([](std::string_view) {});
        HandState state;
        state.Reset();
        state.smallBlind.store(5);
        state.bigBlind.store(10);
        RecordingTable table;
        const auto start = std::chrono::steady_clock::now();
        std::thread chatReader([&] { ParseChatLine("Dealer: Game #2 starts.", state, table); });
        common::requestShutdown();
        chatReader.join();
        const auto waited = std::chrono::steady_clock::now() - start;
        // The rest of the new game still happens.
        const bool rest = table.placements == kEmptyTable && state.pot.load() == 15;
        std::fprintf(stderr, "waited %lld ms, rest of the new game %s\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::milliseconds>(waited).count()),
                     rest ? "done" : "missing");
        std::_Exit(waited < 250ms && rest ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The first stakes line switches the rake schedule off for the rest of the process, so this
// runs in a child process.
TEST(ChatParserDeathTest, StakesSetTheBlindsAndSwitchTheRakeOff) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        platform::DebugCapture quiet([](std::string_view) {});
        HandState state;
        state.Reset();
        RecordingTable table;
        std::string failures;
        const auto expect = [&](std::string_view line, bool recognised, Values after) {
          const bool result = ParseChatLine(line, state, table, kNoPause);
          if (result != recognised || state.Load() != after) {
            failures += std::string(line) + ": got " + ::testing::PrintToString(state.Load()) +
                        (result ? ", recognised\n" : ", not recognised\n");
          }
        };
        if (stakesSeen()) failures += "stakes seen before any stakes line\n";
        // The rake schedule still runs before the first stakes line.
        expect("Dealer: Blinds (5/10)", true, {0, 0, 5, 10, 0});
        expect("Dealer: Game #1 starts.", true, {15, 0, 5, 10, 10});
        expect("Dealer: Ann posts small blind [$5]", true, {20, 1.00, 5, 10, 10});
        // Half the first number, at least 10; the second number is ignored.
        expect("Dealer: Stakes (10/20)\r", true, {20, 1.00, 10, 10, 10});
        if (!stakesSeen()) failures += "stakes not seen after a stakes line\n";
        expect("Dealer: Stakes (15/999)", true, {20, 1.00, 10, 15, 10});
        expect("Stakes(40/80)", true, {20, 1.00, 20, 40, 10});
        // The rake stays where it was, and 0 after each new game, even after a reset.
        expect("Dealer: Bob posts big blind [$40]", true, {60, 1.00, 20, 40, 40});
        state.Reset();
        expect("Dealer: Blinds (20/40)", true, {0, 0, 20, 40, 0});
        expect("Dealer: Game #2 starts.", true, {60, 0, 20, 40, 40});
        expect("Dealer: Cy raises [$100]", true, {160, 0, 20, 40, 100});
        expect("Dealer: Eve checks.", false, {160, 0, 20, 40, 100});
        if (!stakesSeen()) failures += "stakes seen was cleared\n";
        std::fputs(failures.c_str(), stderr);
        std::_Exit(failures.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace watch
