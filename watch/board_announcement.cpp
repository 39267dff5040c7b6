#include "watch/board_announcement.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include <boost/regex.hpp>

#include "watch/chat_patterns.h"

namespace watch {
namespace {

using Match = ChatMatch;

// The chat parser's patterns (watch/chat_parser.cpp) with each card's "(..)" widened to
// "(10.|..)", so a ten written "10d" is read whole; every line that the parser takes for a
// flop, turn or river is taken here too (backtracking gives "(..)" its two characters back).
struct BoardRule {
  const char* pattern;
  int firstCardGroup;
  int firstPosition;
  int cardCount;
};
constexpr BoardRule kBoardRules[] = {
    {R"re(Dealer: \*\* Dealing Flop \*\* \[ (10.|..), (10.|..), (10.|..) \])re", 1, 0, 3},
    {R"re(Dealer: (\*\*) Dealing Turn \*\* \[ (10.|..) \])re", 2, 3, 1},
    {R"re(Dealer: (\*\*) Dealing River \*\* \[ (10.|..) \])re", 2, 4, 1},
};

// Compiled once, on first use (thread-safe); searching a compiled pattern from several threads
// at once is safe.
const std::optional<boost::regex>& boardPattern(std::size_t rule) {
  static const std::optional<boost::regex> compiled[] = {
      CompileChatPattern(kBoardRules[0].pattern), CompileChatPattern(kBoardRules[1].pattern),
      CompileChatPattern(kBoardRules[2].pattern)};
  return compiled[rule];
}

const std::optional<boost::regex>& newGamePattern() {
  static const std::optional<boost::regex> compiled =
      CompileChatPattern(R"re(Dealer: Game #(\d+) starts.)re");
  return compiled;
}

std::optional<int> rankOf(std::string_view text) {
  if (text == "10") return 10;
  if (text.size() != 1) return std::nullopt;
  const char c = text[0];
  if (c >= '2' && c <= '9') return c - '0';
  switch (c) {
    case 'T':
    case 't': return 10;
    case 'J':
    case 'j': return 11;
    case 'Q':
    case 'q': return 12;
    case 'K':
    case 'k': return 13;
    case 'A':
    case 'a': return 14;
    default: return std::nullopt;
  }
}

// Suits in the canvas's numbering: clubs, diamonds, hearts, spades.
std::optional<int> suitOf(char c) {
  switch (c) {
    case 'C':
    case 'c': return 0;
    case 'D':
    case 'd': return 1;
    case 'H':
    case 'h': return 2;
    case 'S':
    case 's': return 3;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<common::CanvasCard> ParseChatCard(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  const std::optional<int> rank = rankOf(text.substr(0, text.size() - 1));
  const std::optional<int> suit = suitOf(text.back());
  if (!rank || !suit) return std::nullopt;
  return common::CanvasCard{*rank, *suit};
}

std::optional<BoardAnnouncement> ParseBoardAnnouncement(std::string_view line) {
  for (std::size_t r = 0; r < std::size(kBoardRules); ++r) {
    Match match;
    if (!SearchChatLine(line, boardPattern(r), match)) continue;
    // The first rule found decides, as the parser's new-betting-round rule does: a line whose
    // flop names something that is not a card is refused, not read as a turn.
    const BoardRule& rule = kBoardRules[r];
    BoardAnnouncement announcement;
    for (int i = 0; i < rule.cardCount; ++i) {
      const auto& group = match[rule.firstCardGroup + i];
      const std::string_view text(&*group.first, static_cast<std::size_t>(group.length()));
      const std::optional<common::CanvasCard> card = ParseChatCard(text);
      if (!card) return std::nullopt;
      for (const AnnouncedCard& earlier : announcement.cards) {
        if (earlier.card == *card) return std::nullopt;
      }
      announcement.cards.push_back({*card, rule.firstPosition + i});
    }
    return announcement;
  }
  return std::nullopt;
}

bool StartsNewGame(std::string_view line) {
  Match match;
  return SearchChatLine(line, newGamePattern(), match);
}

}  // namespace watch
