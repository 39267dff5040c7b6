// The chat parser's line rules, for checking that every line the simulated client writes is
// taken the way it is meant: the same patterns, searched the same way (anywhere in the line).
#pragma once

#include <array>
#include <string>
#include <vector>

// GCC 12 warns about an uninitialised std::function inside <regex>'s automaton when built with
// the sanitizers: a false alarm in the library, not in our code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop

namespace tablesim {

enum class ChatRule {
  Blinds,
  Stakes,
  NoSmallBlind,
  NewGame,
  SmallBlindPost,
  BigBlindPost,
  Call,
  Raise,
  Bet,
  Flop,
  Turn,
  River,
};

struct RuleMatch {
  ChatRule rule;
  std::smatch groups;
};

// Every rule that recognises `line`, in the parser's order, with its capture groups.
inline std::vector<RuleMatch> matchingRules(const std::string& line) {
  static const std::array<std::pair<ChatRule, std::regex>, 11> patterns = {{
      {ChatRule::Blinds, std::regex(R"(Blinds\s*\((\d+)/(\d+)\))")},
      {ChatRule::Stakes, std::regex(R"(Stakes\s*\((\d+)/(\d+)\))")},
      {ChatRule::NewGame, std::regex(R"(Dealer: Game #(\d+) starts.)")},
      {ChatRule::SmallBlindPost,
       std::regex(R"(Dealer: (\S+) posts small blind .*\[\s*\$?(\d+(\.\d*)?)\])")},
      {ChatRule::BigBlindPost,
       std::regex(R"(Dealer: (\S+) posts big blind .*\[\s*\$?(\d+(\.\d*)?)\])")},
      {ChatRule::Call, std::regex(R"(Dealer: (\S+) calls \[\s*\$?(\d+(\.\d*)?)\])")},
      {ChatRule::Raise, std::regex(R"(Dealer: (\S+) raises \[\s*\$?(\d+(\.\d*)?)\])")},
      {ChatRule::Bet, std::regex(R"(Dealer: (\S+) bets \[\s*\$?(\d+(\.\d*)?)\])")},
      {ChatRule::Flop, std::regex(R"(Dealer: \*\* Dealing Flop \*\* \[ (..), (..), (..) \])")},
      {ChatRule::Turn, std::regex(R"(Dealer: (\*\*) Dealing Turn \*\* \[ (..) \])")},
      {ChatRule::River, std::regex(R"(Dealer: (\*\*) Dealing River \*\* \[ (..) \])")},
  }};
  std::vector<RuleMatch> found;
  for (const auto& [rule, pattern] : patterns) {
    std::smatch groups;
    if (std::regex_search(line, groups, pattern)) found.push_back({rule, groups});
    // The no-small-blind rule compares the whole line and sits after the stakes rule.
    if (rule == ChatRule::Stakes && line == "Dealer: There is no Small Blind in this hand") {
      found.push_back({ChatRule::NoSmallBlind, {}});
    }
  }
  return found;
}

}  // namespace tablesim
