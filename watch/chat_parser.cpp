#include "watch/chat_parser.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include <boost/regex.hpp>

#include "common/shutdown.h"
#include "platform/debug_output.h"

namespace watch {
namespace {

std::atomic<bool> stakesSeenFlag{false};

using Match = boost::match_results<std::string_view::const_iterator>;

// A pattern that does not compile is left empty and then never matches.
std::optional<boost::regex> compile(const char* pattern) {
  try {
    return boost::regex(pattern);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Perl syntax with default options: case-sensitive, the dot matches any character.
struct ChatPatterns {
  std::optional<boost::regex> blinds = compile(R"re(Blinds\s*\((\d+)/(\d+)\))re");
  std::optional<boost::regex> stakes = compile(R"re(Stakes\s*\((\d+)/(\d+)\))re");
  std::optional<boost::regex> newGame = compile(R"re(Dealer: Game #(\d+) starts.)re");
  std::optional<boost::regex> smallBlindPost =
      compile(R"re(Dealer: (\S+) posts small blind .*\[\s*\$?(\d+(\.\d*)?)\])re");
  std::optional<boost::regex> bigBlindPost =
      compile(R"re(Dealer: (\S+) posts big blind .*\[\s*\$?(\d+(\.\d*)?)\])re");
  std::optional<boost::regex> call = compile(R"re(Dealer: (\S+) calls \[\s*\$?(\d+(\.\d*)?)\])re");
  std::optional<boost::regex> raise =
      compile(R"re(Dealer: (\S+) raises \[\s*\$?(\d+(\.\d*)?)\])re");
  std::optional<boost::regex> bet = compile(R"re(Dealer: (\S+) bets \[\s*\$?(\d+(\.\d*)?)\])re");
  std::optional<boost::regex> flop =
      compile(R"re(Dealer: \*\* Dealing Flop \*\* \[ (..), (..), (..) \])re");
  std::optional<boost::regex> turn = compile(R"re(Dealer: (\*\*) Dealing Turn \*\* \[ (..) \])re");
  std::optional<boost::regex> river =
      compile(R"re(Dealer: (\*\*) Dealing River \*\* \[ (..) \])re");
};

// Compiled once, on first use (thread-safe); searching a compiled pattern from several
// threads at once is safe.
const ChatPatterns& patterns() {
  static const ChatPatterns compiled;
  return compiled;
}

// The first occurrence of `pattern` anywhere in `line`. Boost gives up on a search that grows
// too complex (long lines that backtrack a lot over ".*") by throwing; that counts as no match.
bool search(std::string_view line, const std::optional<boost::regex>& pattern, Match& match) {
  if (!pattern) return false;
  try {
    return boost::regex_search(line.begin(), line.end(), match, *pattern);
  } catch (const std::exception&) {
    return false;
  }
}

bool found(std::string_view line, const std::optional<boost::regex>& pattern) {
  Match match;
  return search(line, pattern, match);
}

// A capture group as a decimal number: only digits and at most one dot reach here, and an
// empty or unmatched group is 0. std::from_chars ignores the locale, which the program may
// have set to one with a decimal comma.
double amountOf(const Match& match, int group) {
  const auto& text = match[group];
  if (!text.matched || text.first == text.second) return 0.0;
  const std::string_view digits(&*text.first, static_cast<std::size_t>(text.length()));
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                            std::chars_format::fixed);
  if (error == std::errc::result_out_of_range) {
    // Too large for a double gives infinity, too small 0, as strtod would.
    const std::size_t firstNonZero = digits.find_first_of("123456789");
    return firstNonZero < digits.find('.') ? HUGE_VAL : 0.0;
  }
  return error == std::errc{} ? value : 0.0;
}

// The five values of a hand as plain numbers while one line is worked on.
struct Hand {
  double pot;
  double rake;
  double smallBlind;
  double bigBlind;
  double toCall;
};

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
void applyRakeSchedule(Hand& hand) {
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

constexpr std::string_view kNoSmallBlind = "Dealer: There is no Small Blind in this hand";

}  // namespace

bool stakesSeen() { return stakesSeenFlag.load(); }

bool ParseChatLine(std::string_view line, HandState& state, common::TableSink& table,
                   const ChatParseOptions& options) {
  const ChatPatterns& rules = patterns();
  Hand hand{state.pot.load(), state.rake.load(), state.smallBlind.load(), state.bigBlind.load(),
            state.toCall.load()};
  const double potOnEntry = hand.pot;
  bool recognised = false;
  Match match;

  if (search(line, rules.blinds, match)) {
    hand.smallBlind = amountOf(match, 1);
    hand.bigBlind = amountOf(match, 2);
    recognised = true;
  }
  if (search(line, rules.stakes, match)) {
    const double stake = amountOf(match, 1);
    hand.bigBlind = stake;
    hand.smallBlind = stake * 0.5;
    if (hand.smallBlind < 10) hand.smallBlind = 10;
    stakesSeenFlag.store(true);
    recognised = true;
  }
  // The whole line, not a search: with its "\r" still on it, the line does not count.
  if (line == kNoSmallBlind) {
    hand.pot -= hand.smallBlind;
    recognised = true;
  }
  if (found(line, rules.newGame)) {
    if (options.pauseOnNewGame) {
      using namespace std::chrono_literals;
      common::waitForShutdown(500ms);
    }
    for (int pos = 0; pos < 7; ++pos) table.PostPlacement(common::CanvasCard{}, pos);
    hand.rake = 0;
    hand.toCall = hand.bigBlind;
    hand.pot = hand.smallBlind + hand.bigBlind;
    platform::debugOutput("New Game!!\r\n");
    recognised = true;
  }
  if (search(line, rules.smallBlindPost, match)) {
    hand.pot += amountOf(match, 2);
    recognised = true;
  }
  if (search(line, rules.bigBlindPost, match)) {
    const double amount = amountOf(match, 2);
    hand.pot += amount;
    hand.toCall = amount;
    recognised = true;
  }
  if (search(line, rules.call, match)) {
    hand.pot += amountOf(match, 2);
    recognised = true;
  }
  if (search(line, rules.raise, match)) {
    const double amount = amountOf(match, 2);
    hand.pot += amount;
    hand.toCall = amount;
    recognised = true;
  }
  if (search(line, rules.bet, match)) {
    const double amount = amountOf(match, 2);
    hand.pot += amount;
    hand.toCall = amount;
    recognised = true;
  }
  if (found(line, rules.flop) || found(line, rules.turn) || found(line, rules.river)) {
    hand.toCall = 0;
    recognised = true;
  }
  // Every line, recognised or not.
  if (!stakesSeenFlag.load()) applyRakeSchedule(hand);

  // Stored before the repaint is asked for, so the paint sees this line's values.
  state.pot.store(hand.pot);
  state.rake.store(hand.rake);
  state.smallBlind.store(hand.smallBlind);
  state.bigBlind.store(hand.bigBlind);
  state.toCall.store(hand.toCall);
  if (hand.pot != potOnEntry) table.RequestRepaint();
  return recognised;
}

}  // namespace watch
