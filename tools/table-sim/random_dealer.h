// Random hands of fixed-limit hold'em for the simulated client: a shuffled 52-card deck, a
// few seats, and dealer chat that agrees with the cards and the chips. Plain C++, no display.
#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "tools/table-sim/scenario.h"

namespace tablesim {

struct RandomOptions {
  std::uint32_t seed = 1;
  int hands = 0;    // 0: no end
  int players = 6;  // 2 to 10; seat kHeroSeat is always one of them
};

// The seat that always plays and never folds, so the watcher has hole cards to read.
inline constexpr int kHeroSeat = 1;
inline constexpr int kSmallBlind = 5;
inline constexpr int kBigBlind = 10;
// Limit betting: bets and raises of one big blind before the turn, two from the turn on; a
// round allows a bet and three raises.
inline constexpr int kSmallBet = kBigBlind;
inline constexpr int kBigBet = 2 * kBigBlind;
inline constexpr int kBetsPerRound = 4;
// The pause after a hand's last line.
inline constexpr int kHandEndPauseMs = 2500;

// The player name shown for seat 1 to 10: one word.
std::string playerName(int seat);

// Each hand: the blinds line, the game line, the two blind posts, every seat's hole cards at
// once, then betting rounds (a fold takes that seat's cards away), flop, turn and river lines
// with the board cards shown just before them, until one player is left or the river's
// round ends; then a pause. Every chat amount is what that player puts in with that action.
class RandomDealer : public StepSource {
 public:
  // `options` must be valid (players 2 to 10, hands >= 0).
  explicit RandomDealer(const RandomOptions& options);
  std::optional<Step> NextStep() override;

  // The seats at the table, ascending; kHeroSeat is one of them.
  const std::vector<int>& seats() const { return m_seats; }

 private:
  struct Seat {
    int number = 0;
    bool active = true;
    int committed = 0;  // put in during this betting round
  };

  void DealHand();
  // One betting round from seat index `first`; returns false when only one player is left.
  bool BettingRound(std::vector<Seat>& seats, std::size_t first, int currentBet, int betSize,
                    int betsMade);
  void Chat(std::string text, bool paced = true);
  DealtCard Draw();

  RandomOptions m_options;
  std::mt19937 m_random;
  std::vector<int> m_seats;
  std::size_t m_button = 0;
  int m_handsDealt = 0;
  long m_firstGame = 0;
  std::vector<int> m_deck;
  std::deque<Step> m_queue;
};

}  // namespace tablesim
