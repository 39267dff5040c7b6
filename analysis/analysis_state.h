// What one analysis run knows after reading its arguments.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cards/card_mask.h"

namespace analysis {

inline constexpr int kMaxPlayers = 22;

struct AnalysisState {
  std::array<cards::CardMask, kMaxPlayers> playerCards{};  // hole cards, in argument order
  int playerCount = 0;                                     // players given, 0..22
  cards::CardMask boardCards;
  int boardCount = 0;  // board card tokens given (a repeated card counts each time)
  cards::CardMask deadCards;
  int cardsPerHand = 0;  // cards per enumerated hand: "-n", else boardCount + 2

  // Dead cards, board cards and every player's hole cards: what no holding or run may use.
  cards::CardMask excludedCards() const;
};

// Reads the tokens argv[1..] (argv[0] is never read) into a fresh state. Card tokens are
// hole cards, two per player, until "--", after which they are board cards; "-n" converts
// the next token like atoi into cardsPerHand; "-d" makes the card in the next token's first
// two characters dead; "-n"/"-d" as the last token, any other token starting with '-', and
// a card that does not parse end the reading, keeping what was read. Hole cards beyond the
// 22nd player are ignored. Finally a cardsPerHand of 0 becomes boardCount + 2.
AnalysisState parseArguments(const std::vector<std::string>& argv);

}  // namespace analysis
