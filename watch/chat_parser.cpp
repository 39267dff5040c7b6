#include "watch/chat_parser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <boost/regex.hpp>

#include "common/shutdown.h"
#include "platform/debug_output.h"
#include "watch/chat_patterns.h"

namespace watch {
namespace {

std::atomic<bool> stakesSeenFlag{false};

using Match = ChatMatch;

// What a rule does to the hand once it has found its text, with the amounts it read.
enum class Effect {
  kSetBlinds,             // smallBlind and bigBlind are the two amounts
  kStakes,                // bigBlind = the amount, smallBlind = half of it but at least 10;
                          // the rake schedule is off from then on
  kTakeBackSmallBlind,    // the pot loses the small blind, but never goes below 0
  kNewGame,               // pause, empty the table, then the pot holds just the blinds
  kAddToPot,              // pot += amount
  kAddToPotAndSetToCall,  // pot += amount, toCall = amount
  kNewBettingRound,       // toCall = 0
};

struct Rule {
  std::string_view name;  // for the debug line about an amount out of range
  Effect effect;
  // Searched in order (the first occurrence counts); the rule holds when one is found.
  std::vector<std::optional<boost::regex>> patterns;
  // Instead of patterns: the whole line must equal this text.
  std::string_view wholeLine;
  // The capture groups read as amounts, in the effect's order; 0 ends the list.
  std::array<int, 2> amountGroups{};
};

// The rules in the order they are tried: every rule is tried on every line, each seeing what
// the earlier ones left. Perl syntax with default options: case-sensitive, the dot matches
// any character. With its "\r" still on it, the missing-small-blind line does not count.
std::vector<Rule> makeRules() {
  std::vector<Rule> rules;
  const auto add = [&](std::string_view name, Effect effect,
                       std::initializer_list<const char*> patterns,
                       std::array<int, 2> amountGroups = {}) {
    Rule& rule = rules.emplace_back(Rule{name, effect, {}, {}, amountGroups});
    for (const char* pattern : patterns) rule.patterns.push_back(CompileChatPattern(pattern));
  };
  add("blinds", Effect::kSetBlinds, {R"re(Blinds\s*\((\d+)/(\d+)\))re"}, {1, 2});
  add("stakes", Effect::kStakes, {R"re(Stakes\s*\((\d+)/(\d+)\))re"}, {1});
  rules.push_back({"no small blind",
                   Effect::kTakeBackSmallBlind,
                   {},
                   "Dealer: There is no Small Blind in this hand"});
  add("new game", Effect::kNewGame, {R"re(Dealer: Game #(\d+) starts.)re"});
  add("small blind", Effect::kAddToPot,
      {R"re(Dealer: (\S+) posts small blind .*\[\s*\$?(\d+(\.\d*)?)\])re"}, {2});
  add("big blind", Effect::kAddToPotAndSetToCall,
      {R"re(Dealer: (\S+) posts big blind .*\[\s*\$?(\d+(\.\d*)?)\])re"}, {2});
  add("call", Effect::kAddToPot, {R"re(Dealer: (\S+) calls \[\s*\$?(\d+(\.\d*)?)\])re"}, {2});
  add("raise", Effect::kAddToPotAndSetToCall,
      {R"re(Dealer: (\S+) raises \[\s*\$?(\d+(\.\d*)?)\])re"}, {2});
  add("bet", Effect::kAddToPotAndSetToCall, {R"re(Dealer: (\S+) bets \[\s*\$?(\d+(\.\d*)?)\])re"},
      {2});
  add("new betting round", Effect::kNewBettingRound,
      {R"re(Dealer: \*\* Dealing Flop \*\* \[ (..), (..), (..) \])re",
       R"re(Dealer: (\*\*) Dealing Turn \*\* \[ (..) \])re",
       R"re(Dealer: (\*\*) Dealing River \*\* \[ (..) \])re"});
  return rules;
}

// Compiled once, on first use (thread-safe); searching a compiled pattern from several
// threads at once is safe.
const std::vector<Rule>& rules() {
  static const std::vector<Rule> compiled = makeRules();
  return compiled;
}

bool holds(const Rule& rule, std::string_view line, Match& match) {
  if (rule.patterns.empty()) return line == rule.wholeLine;
  for (const std::optional<boost::regex>& pattern : rule.patterns) {
    if (SearchChatLine(line, pattern, match)) return true;
  }
  return false;
}

// A capture group as a decimal number: only digits and at most one dot reach here, and an
// unmatched group is 0. Nothing when the number is out of range: too large for a double or
// above kLargestAmount, or above 0 but below kSmallestAmount. std::from_chars ignores the
// locale, which the program may have set to one with a decimal comma.
std::optional<double> amountOf(const Match& match, int group) {
  const auto& text = match[group];
  if (!text.matched || text.first == text.second) return 0.0;
  const std::string_view digits(&*text.first, static_cast<std::size_t>(text.length()));
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed);
  if (error != std::errc{}) return std::nullopt;
  if (value > kLargestAmount || (value != 0.0 && value < kSmallestAmount)) return std::nullopt;
  return value;
}

struct RakeStep {
  double pot;
  double rake;
};

constexpr RakeStep kSmallBetRake[] = {{5, 0.50}, {12, 0.75}, {20, 1.00}};
constexpr RakeStep kMiddleBetRake[] = {{20, 1.00}, {30, 1.50}, {40, 2.00}, {50, 2.50}, {60, 3.00}};
constexpr RakeStep kLargeBetRake[] = {{40, 1.00}, {55, 1.50}, {70, 2.00}, {85, 2.50}, {100, 3.00}};

// The room's rake: the bracket by toCall, then the highest step that the pot reaches. A pot
// below every step of the bracket keeps the rake it had, so the rake can also fall when
// toCall moves to another bracket.
void applyRakeSchedule(HandValues& hand) {
  std::span<const RakeStep> bracket = kLargeBetRake;
  if (hand.toCall <= 2) {
    bracket = kSmallBetRake;
  } else if (hand.toCall <= 20) {
    bracket = kMiddleBetRake;
  }
  for (const RakeStep& step : bracket) {
    if (hand.pot >= step.pot) hand.rake = step.rake;
  }
}

void startNewGame(HandValues& hand, common::TableSink& table, const ChatParseOptions& options) {
  if (options.newGameSideEffects) {
    if (options.pauseOnNewGame) {
      using namespace std::chrono_literals;
      common::waitForShutdown(500ms);
    }
    for (int pos = 0; pos < 7; ++pos) table.PostPlacement(common::CanvasCard{}, pos);
  }
  hand.rake = 0;
  hand.toCall = hand.bigBlind;
  hand.pot = hand.smallBlind + hand.bigBlind;
  if (options.newGameSideEffects) platform::debugOutput("New Game!!\r\n");
}

void apply(Effect effect, std::span<const double> amounts, HandValues& hand,
           common::TableSink& table, const ChatParseOptions& options) {
  switch (effect) {
    case Effect::kSetBlinds:
      hand.smallBlind = amounts[0];
      hand.bigBlind = amounts[1];
      break;
    case Effect::kStakes:
      hand.bigBlind = amounts[0];
      hand.smallBlind = std::max(amounts[0] * 0.5, 10.0);
      stakesSeenFlag.store(true);
      break;
    case Effect::kTakeBackSmallBlind: hand.pot = std::max(hand.pot - hand.smallBlind, 0.0); break;
    case Effect::kNewGame: startNewGame(hand, table, options); break;
    case Effect::kAddToPot: hand.pot += amounts[0]; break;
    case Effect::kAddToPotAndSetToCall:
      hand.pot += amounts[0];
      hand.toCall = amounts[0];
      break;
    case Effect::kNewBettingRound: hand.toCall = 0; break;
  }
}

void reportAmountOutOfRange(const Rule& rule) {
  platform::debugOutput("Chat rule \"" + std::string(rule.name) +
                        "\" skipped: amount out of range\n");
}

}  // namespace

bool stakesSeen() { return stakesSeenFlag.load(); }

bool ParseChatLine(std::string_view line, HandState& state, common::TableSink& table,
                   const ChatParseOptions& options) {
  HandValues hand = state.Load();
  const double potOnEntry = hand.pot;
  bool recognised = false;
  Match match;
  for (const Rule& rule : rules()) {
    if (!holds(rule, line, match)) continue;
    std::array<double, 2> amounts{};
    bool inRange = true;
    for (std::size_t i = 0; i < amounts.size() && rule.amountGroups[i] != 0; ++i) {
      const std::optional<double> amount = amountOf(match, rule.amountGroups[i]);
      inRange = inRange && amount.has_value();
      amounts[i] = amount.value_or(0.0);
    }
    if (!inRange) {
      reportAmountOutOfRange(rule);
      continue;
    }
    apply(rule.effect, amounts, hand, table, options);
    recognised = true;
  }
  // Every line, recognised or not.
  if (!stakesSeenFlag.load()) applyRakeSchedule(hand);

  // Stored before the repaint is asked for, so the paint sees this line's values.
  state.Store(hand);
  if (hand.pot != potOnEntry) table.RequestRepaint();
  return recognised;
}

}  // namespace watch
