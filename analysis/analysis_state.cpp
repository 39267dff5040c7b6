/*
 * Turns a command line into an AnalysisState in one pass over the tokens, and merges the state's
 * card masks into the set no enumeration may use. parseArguments sends "-n" operands through
 * leadingInteger and every card token through cards::parseCard, filling player masks two cards at
 * a time until "--" switches it to the board.
 */
#include "analysis/analysis_state.h"

#include <optional>

#include "cards/card.h"

namespace analysis {
namespace {

// The signed decimal number at the start of a text, as atoi reads it: leading blanks, an
// optional sign, digits up to the first other character; no digits give 0. Saturates rather
// than overflowing.
int leadingInteger(const std::string& text) {
  // Blanks are ' ' and '\t' through '\r', the C locale's isspace set, and are skipped before the
  // sign.
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Clamping at each step keeps value * 10 inside long long: "99999999999" gives 1000000000, and
    // " -42x" gives -42.
    if (value > 1'000'000'000) value = 1'000'000'000;
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

cards::CardMask AnalysisState::excludedCards() const {
  cards::CardMask excluded = deadCards | boardCards;
  for (int p = 0; p < playerCount; ++p) excluded |= playerCards[p];
  return excluded;
}

AnalysisState parseArguments(const std::vector<std::string>& argv) {
  AnalysisState state;
  bool onBoard = false;
  int holeCards = 0;
  // Starts at 1, so argv[0] is never read and needs no special case.
  for (std::size_t at = 1; at < argv.size(); ++at) {
    const std::string& token = argv[at];
    if (token == "-n" || token == "-d") {
      if (at + 1 >= argv.size()) break;
      const std::string& operand = argv[++at];
      if (token == "-n") {
        state.cardsPerHand = leadingInteger(operand);
      } else {
        const auto dead = cards::parseCard(operand);
        if (!dead) break;
        state.deadCards = state.deadCards.add(*dead);
      }
      continue;
    }
    if (token == "--") {
      onBoard = true;
      continue;
    }
    // Checked only after "-n", "-d" and "--", so only other dash tokens stop the reading here.
    if (!token.empty() && token[0] == '-') break;
    const auto card = cards::parseCard(token);
    if (!card) break;
    if (onBoard) {
      state.boardCards = state.boardCards.add(*card);
      ++state.boardCount;
    } else {
      // Tokens 0 and 1 go to player 0 and tokens 2 and 3 to player 1; an odd count leaves the last
      // player with one card.
      const int player = holeCards / 2;
      if (player < kMaxPlayers) {
        state.playerCards[player] = state.playerCards[player].add(*card);
        state.playerCount = player + 1;
      }
      ++holeCards;
    }
  }
  // Also applies after "-n 0"; with a three-card board it gives 5.
  if (state.cardsPerHand == 0) state.cardsPerHand = state.boardCount + 2;
  return state;
}

}  // namespace analysis
