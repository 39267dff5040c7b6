// Scripted hands for the simulated poker client: the steps it plays, the dealer-chat lines it
// writes, and the scenario file format. Plain C++, no toolkit, no display.
//
// Scenario files are plain text, one directive a line. Blank lines are ignored, and so is a
// line whose first non-blank character is '#' (a comment; '#' elsewhere is text, as in
// "Game #5"). Each directive is shown one line interval after the one before it; a directive
// prefixed with "& " is shown at the same moment as the one before instead.
//
//   blinds SB BB          "Dealer: Blinds (SB/BB)"                      SB, BB: digits
//   game N                "Dealer: Game #N starts."  (the table is cleared first)
//   small NAME AMOUNT     "Dealer: NAME posts small blind [$AMOUNT]"
//   big NAME AMOUNT       "Dealer: NAME posts big blind [$AMOUNT]"
//   call NAME AMOUNT      "Dealer: NAME calls [$AMOUNT]"
//   raise NAME AMOUNT     "Dealer: NAME raises [$AMOUNT]"
//   bet NAME AMOUNT       "Dealer: NAME bets [$AMOUNT]"
//   check NAME            "Dealer: NAME checks."
//   fold NAME [SEAT]      "Dealer: NAME folds."; with SEAT, that seat's cards go at once
//   hole SEAT C1 C2       shows two hole cards at seat 1 to 10 (no chat)
//   muck SEAT             takes a seat's cards away (no chat)
//   flop C1 C2 C3         shows the flop, then "Dealer: ** Dealing Flop ** [ C1, C2, C3 ]"
//   turn C                shows the turn, then "Dealer: ** Dealing Turn ** [ C ]"
//   river C               shows the river, then "Dealer: ** Dealing River ** [ C ]"
//   clear                 takes every card off the table
//   say TEXT              writes TEXT as a chat line, character for character
//   wait MS               pauses MS milliseconds before the next directive
//
// NAME is one word (no blanks); AMOUNT is digits with an optional decimal part ("10",
// "2.50"); a card is a rank from "23456789TJQKA" and a suit from "cdhs" ("Ah", "7c").
// A card may be shown once per hand (from one game line or "clear" to the next); the flop
// needs an empty board, the turn a flop and the river a turn.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/table-sim/table_layout.h"

namespace tablesim {

enum class StepKind {
  Chat,   // writes `text` as the next chat line
  Hole,   // shows `cards` (two) at `seat`
  Muck,   // takes the cards of `seat` away
  Board,  // adds `cards` (one to three) to the board
  Clear,  // takes every card away
  Pause,  // waits `pauseMs` before the next step
};

struct Step {
  StepKind kind = StepKind::Chat;
  // Shown one line interval after the step before it; false: at the same moment.
  bool paced = true;
  std::string text{};
  int seat = 0;
  std::vector<DealtCard> cards{};
  int pauseMs = 0;
  int line = 0;  // the scenario file's line, 0 for generated steps
};

// A scenario's steps, or the first error in the form "line N: what is wrong".
struct ScenarioResult {
  std::vector<Step> steps;
  std::string error;  // empty when the scenario is good
};

ScenarioResult parseScenario(std::string_view text);

// Where the player takes its steps from: a scenario, or the random dealer.
class StepSource {
 public:
  virtual ~StepSource() = default;
  // The next step, or nothing when there are no more.
  virtual std::optional<Step> NextStep() = 0;
};

// The steps of a parsed scenario, in order.
class ScenarioSource : public StepSource {
 public:
  explicit ScenarioSource(std::vector<Step> steps) : m_steps(std::move(steps)) {}
  std::optional<Step> NextStep() override;

 private:
  std::vector<Step> m_steps;
  std::size_t m_next = 0;
};

// Card text: "Ah", "7c"; nothing for anything else.
std::optional<DealtCard> parseCard(std::string_view text);
std::string cardText(const DealtCard& card);

// True when the chat reader's parser takes `line` for the start of a new game: the text
// "Dealer: Game #" followed by digits, " starts" and one more character, anywhere in the line.
bool isGameStartLine(std::string_view line);

// The dealer's chat lines, in the forms the watcher's chat parser recognises.
namespace chat {
std::string blinds(std::string_view smallBlind, std::string_view bigBlind);
std::string gameStarts(std::string_view number);
std::string postsSmallBlind(std::string_view name, std::string_view amount);
std::string postsBigBlind(std::string_view name, std::string_view amount);
std::string calls(std::string_view name, std::string_view amount);
std::string raises(std::string_view name, std::string_view amount);
std::string bets(std::string_view name, std::string_view amount);
std::string checks(std::string_view name);
std::string folds(std::string_view name);
// The street lines name the cards just dealt: three for the flop, one for the turn or river.
std::string dealingFlop(const std::vector<DealtCard>& cards);
std::string dealingTurn(const DealtCard& card);
std::string dealingRiver(const DealtCard& card);
}  // namespace chat

}  // namespace tablesim
