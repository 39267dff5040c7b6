/*
 * Tests the scenario parser by turning each parsed step into one text line and comparing whole
 * lists, so kind, pacing, seat, cards and text are checked together. Further tests check the exact
 * error text for bad input, that a new hand frees every card again, and that isGameStartLine
 * agrees with the chat rules. They also check that each line the chat helpers write matches only
 * its own rule, that the demo scenario file deals seat 1 in every game, and that card text round
 * trips.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/table-sim/scenario.h"
#include "tools/table-sim/tests/chat_rules.h"

namespace tablesim {
namespace {

// A step as one comparable line: kind, '=' for a step shown with the one before, then what
// it carries.
std::string describe(const Step& step) {
  // An unpaced step, one shown together with the step before, gets a leading '='; "wait 1500"
  // gives "=pause 1500", so a pause is unpaced too.
  std::string text = step.paced ? "" : "=";
  std::string cards;
  // Each card brings its own leading space, so a hole step reads "hole 10 Ah Kd" and a board step
  // "board Ah 7c 2d".
  for (const auto& c : step.cards) cards += " " + cardText(c);
  switch (step.kind) {
    case StepKind::Chat: return text + "chat " + step.text;
    case StepKind::Hole: return text + "hole " + std::to_string(step.seat) + cards;
    case StepKind::Muck: return text + "muck " + std::to_string(step.seat);
    case StepKind::Board: return text + "board" + cards;
    case StepKind::Clear: return text + "clear";
    case StepKind::Pause: return text + "pause " + std::to_string(step.pauseMs);
  }
  // Reached only when the kind matches none of the cases above.
  return "?";
}

std::vector<std::string> describeAll(const std::vector<Step>& steps) {
  std::vector<std::string> out;
  for (const auto& s : steps) out.push_back(describe(s));
  return out;
}

// "fold Eve 5" adds a muck of seat 5 shown with the fold, and a flop adds its board step before
// the chat line. In the say case, one space after "say" is dropped and the remaining spaces,
// trailing ones included, stay in the text. Comments and blank lines make no steps.
TEST(ScenarioTest, EachDirectiveMakesItsSteps) {
  struct Case {
    std::string line;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"blinds 5 10", {"chat Dealer: Blinds (5/10)"}},
      {"game 4711", {"chat Dealer: Game #4711 starts."}},
      {"small Ann 5", {"chat Dealer: Ann posts small blind [$5]"}},
      {"big Bob 10", {"chat Dealer: Bob posts big blind [$10]"}},
      {"call Cy 2.50", {"chat Dealer: Cy calls [$2.50]"}},
      {"raise Cy 25", {"chat Dealer: Cy raises [$25]"}},
      {"bet Dan 10.", {"chat Dealer: Dan bets [$10.]"}},
      {"check Eve", {"chat Dealer: Eve checks."}},
      {"fold Eve", {"chat Dealer: Eve folds."}},
      {"fold Eve 5", {"chat Dealer: Eve folds.", "=muck 5"}},
      {"hole 10 Ah Kd", {"hole 10 Ah Kd"}},
      {"muck 3", {"muck 3"}},
      {"flop Ah 7c 2d", {"board Ah 7c 2d", "=chat Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]"}},
      {"clear", {"clear"}},
      {"wait 1500", {"=pause 1500"}},
      {"& hole 2 Tc Ts", {"=hole 2 Tc Ts"}},
      {"  say   Dealer: Game #5 starts.  ", {"chat   Dealer: Game #5 starts.  "}},
      {"say Dealer: Stakes (10/20)", {"chat Dealer: Stakes (10/20)"}},
      {"# a comment", {}},
      {"   ", {}},
  };
  // Every case must parse without an error, one line at a time.
  for (const auto& c : cases) {
    const auto result = parseScenario(c.line);
    EXPECT_EQ(result.error, "") << c.line;
    EXPECT_EQ(describeAll(result.steps), c.steps) << c.line;
  }
}

TEST(ScenarioTest, StreetsFollowEachOtherAndStepsKeepTheirLineNumbers) {
  // CRLF and LF endings are mixed on purpose, and the comment and blank lines still count as
  // lines. The second flop is accepted because "game 2" starts a hand with an empty board.
  const auto result = parseScenario(
      "# two hands\r\n"
      "game 1\r\n"
      "flop Ah 7c 2d\n"
      "turn 9s\n"
      "river 4h\n"
      "game 2\n"
      "\n"
      "flop Ah 7c 2d\n");
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(describeAll(result.steps), (std::vector<std::string>{
                                           "chat Dealer: Game #1 starts.",
                                           "board Ah 7c 2d",
                                           "=chat Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]",
                                           "board 9s",
                                           "=chat Dealer: ** Dealing Turn ** [ 9s ]",
                                           "board 4h",
                                           "=chat Dealer: ** Dealing River ** [ 4h ]",
                                           "chat Dealer: Game #2 starts.",
                                           "board Ah 7c 2d",
                                           "=chat Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]",
                                       }));
  std::vector<int> lines;
  for (const auto& s : result.steps) lines.push_back(s.line);
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 3, 4, 4, 5, 5, 6, 8, 8}));
}

// Failing input yields no steps at all, not even those of earlier valid lines. The muck case shows
// that mucked cards stay dealt, and the amount cases show that "10." is accepted while ".5" and
// "1,000" are not.
TEST(ScenarioTest, MistakesAreReportedWithTheirLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"deal 1", "line 1: unknown directive 'deal'"},
      {"game 1\nhole 11 Ah Kd", "line 2: seat '11' is not 1 to 10"},
      {"hole 0 Ah Kd", "line 1: seat '0' is not 1 to 10"},
      {"hole 1 Ah", "line 1: hole needs a seat and two cards: hole SEAT C1 C2"},
      {"hole 1 Ah 1d", "line 1: '1d' is not a card (rank 23456789TJQKA, suit cdhs)"},
      {"hole 1 ah Kd", "line 1: 'ah' is not a card (rank 23456789TJQKA, suit cdhs)"},
      {"hole 1 Ah Kd\nhole 2 Kd 2c", "line 2: card Kd is already dealt in this hand"},
      {"hole 1 Ah Kd\nflop 2c 3c Ah", "line 2: card Ah is already dealt in this hand"},
      {"hole 1 Ah Kd\nmuck 1\nhole 2 Ah 2c", "line 3: card Ah is already dealt in this hand"},
      {"turn 9s", "line 1: turn with 0 board cards already shown (it needs 3)"},
      {"flop Ah 7c 2d\nriver 9s", "line 2: river with 3 board cards already shown (it needs 4)"},
      {"flop Ah 7c 2d\nflop 3h 4h 5h",
       "line 2: flop with 3 board cards already shown (it needs 0)"},
      {"flop Ah 7c", "line 1: flop needs three cards: flop C1 C2 C3"},
      {"call Ann Lee 5", "line 1: call needs a name and an amount: call NAME AMOUNT"},
      {"call Ann 1,000", "line 1: call needs a name and an amount: call NAME AMOUNT"},
      {"bet Ann .5", "line 1: bet needs a name and an amount: bet NAME AMOUNT"},
      {"blinds 5 10.5", "line 1: blinds needs two whole numbers: blinds SB BB"},
      {"game #7", "line 1: game needs a number: game N"},
      {"wait -5", "line 1: wait needs milliseconds from 0 to 3600000: wait MS"},
      {"wait 5 s", "line 1: wait needs milliseconds from 0 to 3600000: wait MS"},
      {"say", "line 1: say needs a text"},
      {"say a\rb", "line 1: say text with a control character"},
      {"&", "line 1: '&' without a directive"},
      {"clear all", "line 1: clear takes nothing after it"},
  };
  // Each case must give exactly its error text and an empty step list.
  for (const auto& c : cases) {
    const auto result = parseScenario(c.text);
    EXPECT_EQ(result.error, c.error) << c.text;
    EXPECT_TRUE(result.steps.empty()) << c.text;
  }
}

// A card may come back in the next hand: after a game line (a directive or a said line that
// the watcher takes for one) or a clear.
TEST(ScenarioTest, ANewHandMakesEveryCardAvailableAgain) {
  // A game directive, a said line that reads as a game start, and clear all reset the dealt cards
  // and the board, so the same hole cards and flop may be dealt again.
  for (const std::string newHand : {"game 2", "say Dealer: Game #2 starts.", "clear"}) {
    const auto result = parseScenario("hole 1 Ah Kd\nflop 2c 3c 4c\n" + newHand +
                                      "\nhole 1 Ah Kd\nflop 2c 3c 4c\n");
    EXPECT_EQ(result.error, "") << newHand;
  }
}

// Matching is case sensitive and may start anywhere in the line. The number must be digits only,
// and one character of any kind must follow "starts". In the last case the first "Game #x" fails,
// but the later one matches.
TEST(ScenarioTest, GameStartLinesAreThoseTheParserTakesForOne) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Dealer: Game #4711 starts.", true},
      {"Dealer: Game #4711 starts.\r", true},
      {"Table: Dealer: Game #1 starts!", true},  // found anywhere; the last dot is any character
      {"Dealer: Game #4711 starts", false},      // the character after "starts" is missing
      {"Dealer: Game # starts.", false},
      {"Dealer: Game #12a starts.", false},
      {"Dealer: Game #4711 started.", false},
      {"dealer: Game #4711 starts.", false},
      {"Dealer: Game #x Dealer: Game #9 starts.", true},
  };
  for (const auto& [line, starts] : cases) {
    EXPECT_EQ(isGameStartLine(line), starts) << line;
    // The parser's test and the chat rules must agree: a line is a game start exactly when its
    // first matching rule is NewGame.
    EXPECT_EQ(isGameStartLine(line),
              !matchingRules(line).empty() && matchingRules(line).front().rule == ChatRule::NewGame)
        << line;
  }
}

// Each line the client writes is recognised by exactly the rule meant for it, with the
// amount and cards it was given; checks and folds by none, as the watcher ignores them.
TEST(ScenarioTest, ChatLinesAreRecognisedAsMeant) {
  struct Case {
    std::string line;
    std::vector<ChatRule> rules;
    std::string group;  // the amount (group 2) or the first card
  };
  // Ranks run 2 to 14, and suits 0 to 3 stand for c, d, h, s, so {14, 2} is Ah and {9, 3} is 9s.
  const std::vector<DealtCard> flop = {{14, 2}, {7, 0}, {2, 1}};
  const std::vector<Case> cases = {
      {chat::blinds("5", "10"), {ChatRule::Blinds}, "5"},
      {chat::gameStarts("4711"), {ChatRule::NewGame}, "4711"},
      {chat::postsSmallBlind("Ann", "5"), {ChatRule::SmallBlindPost}, "5"},
      {chat::postsBigBlind("Bob", "10"), {ChatRule::BigBlindPost}, "10"},
      {chat::calls("Cy", "2.50"), {ChatRule::Call}, "2.50"},
      {chat::raises("Cy", "25"), {ChatRule::Raise}, "25"},
      {chat::bets("Dan", "10"), {ChatRule::Bet}, "10"},
      {chat::checks("Eve"), {}, ""},
      {chat::folds("Eve"), {}, ""},
      {chat::dealingFlop(flop), {ChatRule::Flop}, "Ah"},
      {chat::dealingTurn({9, 3}), {ChatRule::Turn}, "9s"},
      {chat::dealingRiver({4, 2}), {ChatRule::River}, "4h"},
  };
  for (const auto& c : cases) {
    const auto found = matchingRules(c.line);
    std::vector<ChatRule> rules;
    for (const auto& m : found) rules.push_back(m.rule);
    EXPECT_EQ(rules, c.rules) << c.line;
    // Groups are checked only for a single match; checks and folds match no rule and stop here.
    if (found.size() != 1) continue;
    const auto& groups = found.front().groups;
    // Flop, blinds and game-start lines carry the wanted text in group 1. The other rules carry
    // the amount in group 2, so calls("Cy", "2.50") must give "2.50" there.
    const bool cardsFirst = c.rules.front() == ChatRule::Flop;
    const bool numberFirst =
        c.rules.front() == ChatRule::Blinds || c.rules.front() == ChatRule::NewGame;
    EXPECT_EQ(groups[cardsFirst || numberFirst ? 1 : 2].str(), c.group) << c.line;
  }
}

// The demo scenario that the demo and the end-to-end tests play: it must load, and the user's
// seat must hold cards in every hand.
TEST(ScenarioTest, TheDemoScenarioDealsSeatOneEveryHand) {
  // The scenario directory comes from the TABLE_SIM_SCENARIOS macro.
  std::ifstream in(TABLE_SIM_SCENARIOS "/demo.txt");
  ASSERT_TRUE(in.good());
  std::ostringstream text;
  text << in.rdbuf();
  const auto result = parseScenario(text.str());
  ASSERT_EQ(result.error, "");
  int games = 0;
  int handsWithSeatOne = 0;
  bool seatOneThisHand = false;
  // A game is counted at each chat step that reads as a game start. The flag counts seat 1 at most
  // once per game, however many hole steps it gets.
  for (const auto& step : result.steps) {
    if (step.kind == StepKind::Chat && isGameStartLine(step.text)) {
      ++games;
      seatOneThisHand = false;
    }
    if (step.kind == StepKind::Hole && step.seat == 1 && !seatOneThisHand) {
      seatOneThisHand = true;
      ++handsWithSeatOne;
    }
  }
  EXPECT_GE(games, 3);
  // At least three games, and seat 1 dealt in each of them.
  EXPECT_EQ(handsWithSeatOne, games);
}

TEST(ScenarioTest, CardTextRoundTrips) {
  // Ranks 2 to 14 and suits 0 to 3 cover all 52 cards.
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      const auto card = parseCard(cardText({rank, suit}));
      ASSERT_TRUE(card.has_value()) << rank << " " << suit;
      EXPECT_EQ(card->rank, rank);
      EXPECT_EQ(card->suit, suit);
    }
  }
  // The bad cards are empty, one character, three characters, rank '1', suit 'x', a lowercase rank
  // with an uppercase suit, and "10" written for ten.
  for (const char* bad : {"", "A", "Ahh", "1h", "Ax", "aH", "10h"}) {
    EXPECT_FALSE(parseCard(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace tablesim
