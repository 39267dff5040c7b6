/*
 * Generates hands on demand for the player. NextStep deals a whole hand into m_queue only when the
 * queue runs dry. DealHand shuffles the deck, moves the button, and queues the blinds, the hole
 * cards and the streets. It hands each betting round to BettingRound, which writes the action chat
 * and the Muck steps. The seats, the button and the game numbering are fixed in the constructor
 * from the seeded generator, so one seed gives the same hands every run.
 */
#include "tools/table-sim/random_dealer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <numeric>

namespace tablesim {

namespace {

constexpr std::array<const char*, kSeatCount> kNames = {"Ann", "Bob", "Cy",  "Dan", "Eve",
                                                        "Fay", "Gus", "Hal", "Ivy", "Jo"};

// How often a player who is not the hero folds to a bet, and how often anyone raises a bet or
// opens the betting: loose enough that most hands reach the flop.
constexpr double kFoldChance = 0.2;
constexpr double kRaiseChance = 0.15;
constexpr double kBetChance = 0.3;

}  // namespace

std::string playerName(int seat) {
  assert(seat >= 1 && seat <= kSeatCount);
  return kNames[static_cast<std::size_t>(seat - 1)];
}

RandomDealer::RandomDealer(const RandomOptions& options)
    : m_options(options), m_random(options.seed) {
  assert(options.players >= 2 && options.players <= kSeatCount && options.hands >= 0);
  // These are the seats other than the hero, 2 up to kSeatCount, shuffled so that the first
  // players-1 of them join; with players 3, for example, the result after sorting might be {1, 4,
  // 9}.
  std::vector<int> others(kSeatCount - 1);
  std::iota(others.begin(), others.end(), 2);
  std::shuffle(others.begin(), others.end(), m_random);
  m_seats = {kHeroSeat};
  m_seats.insert(m_seats.end(), others.begin(), others.begin() + (options.players - 1));
  std::sort(m_seats.begin(), m_seats.end());
  m_button = std::uniform_int_distribution<std::size_t>(0, m_seats.size() - 1)(m_random);
  m_firstGame = std::uniform_int_distribution<long>(1000, 99999)(m_random);
}

std::optional<Step> RandomDealer::NextStep() {
  if (m_queue.empty()) {
    // With hands at 0 this never ends the stream; a new hand is dealt only once every step of the
    // last one has been taken.
    if (m_options.hands > 0 && m_handsDealt >= m_options.hands) return std::nullopt;
    DealHand();
  }
  Step step = std::move(m_queue.front());
  m_queue.pop_front();
  return step;
}

void RandomDealer::Chat(std::string text, bool paced) {
  m_queue.push_back({.kind = StepKind::Chat, .paced = paced, .text = std::move(text)});
}

DealtCard RandomDealer::Draw() {
  assert(!m_deck.empty());
  const int k = m_deck.back();
  m_deck.pop_back();
  // Reverses the 0 to 51 numbering, four suits per rank: k 50 gives rank 14 and suit 2, and k 0
  // gives rank 2 and suit 0.
  return {k / 4 + 2, k % 4};
}

void RandomDealer::DealHand() {
  const long game = m_firstGame + m_handsDealt;
  ++m_handsDealt;
  m_deck.resize(52);
  std::iota(m_deck.begin(), m_deck.end(), 0);
  std::shuffle(m_deck.begin(), m_deck.end(), m_random);

  const std::size_t n = m_seats.size();
  // The button moves before every hand, the first one included, so the random index set in the
  // constructor never itself deals a hand.
  m_button = (m_button + 1) % n;
  std::vector<Seat> seats;
  for (int number : m_seats) seats.push_back({number});
  // Heads-up the button posts the small blind.
  const std::size_t small = n == 2 ? m_button : (m_button + 1) % n;
  // With six seats and the button at index 2, the blinds sit at indices 3 and 4, and preflop
  // action starts at index 5.
  const std::size_t big = (small + 1) % n;

  Chat(chat::blinds(std::to_string(kSmallBlind), std::to_string(kBigBlind)));
  Chat(chat::gameStarts(std::to_string(game)));
  Chat(chat::postsSmallBlind(playerName(seats[small].number), std::to_string(kSmallBlind)));
  Chat(chat::postsBigBlind(playerName(seats[big].number), std::to_string(kBigBlind)));
  seats[small].committed = kSmallBlind;
  seats[big].committed = kBigBlind;
  for (std::size_t i = 0; i < n; ++i) {
    // Dealt from the small blind round, but shown all at once.
    const std::size_t at = (small + i) % n;
    const DealtCard first = Draw();
    const DealtCard second = Draw();
    m_queue.push_back(
        {.kind = StepKind::Hole, .paced = i == 0, .seat = seats[at].number, .cards = {}});
    m_queue.back().cards = {first, second};
  }

  // The posted big blind counts as the round's first bet, so three raises remain before
  // kBetsPerRound is reached.
  bool playing = BettingRound(seats, (big + 1) % n, kBigBlind, kSmallBet, 1);
  // After the flop the seat after the button acts first; if that seat has folded, BettingRound
  // skips it.
  const std::size_t firstAfterFlop = (m_button + 1) % n;
  for (int street = 0; street < 3 && playing; ++street) {
    std::vector<DealtCard> cards;
    for (int i = 0; i < (street == 0 ? 3 : 1); ++i) cards.push_back(Draw());
    m_queue.push_back({.kind = StepKind::Board, .cards = cards});
    Chat(street == 0   ? chat::dealingFlop(cards)
         : street == 1 ? chat::dealingTurn(cards.front())
                       : chat::dealingRiver(cards.front()),
         false);
    // Committed chips restart on each street because every call, bet or raise is chatted as what
    // the seat adds in this round.
    for (auto& seat : seats) seat.committed = 0;
    playing = BettingRound(seats, firstAfterFlop, 0, street == 0 ? kSmallBet : kBigBet, 0);
  }
  m_queue.push_back({.kind = StepKind::Pause, .paced = false, .pauseMs = kHandEndPauseMs});
}

bool RandomDealer::BettingRound(std::vector<Seat>& seats, std::size_t first, int currentBet,
                                int betSize, int betsMade) {
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  auto active = static_cast<int>(
      std::count_if(seats.begin(), seats.end(), [](const Seat& s) { return s.active; }));
  // Everyone acts once; a bet or raise makes everyone else act again.
  int toAct = active;
  for (std::size_t i = first; toAct > 0 && active > 1; i = (i + 1) % seats.size()) {
    Seat& seat = seats[i];
    if (!seat.active) continue;
    const std::string name = playerName(seat.number);
    const bool canRaise = betsMade < kBetsPerRound;
    // Nothing to call here, so the seat checks or bets; preflop the big blind reaches this branch
    // with its blind matching the bet, and its bet is chatted as a raise.
    if (seat.committed == currentBet) {
      if (canRaise && chance(m_random) < kBetChance) {
        // For the big blind raising preflop, 10 + 10 - 10 puts in 10 more, for 20 committed.
        const int amount = currentBet + betSize - seat.committed;
        Chat(currentBet == 0 ? chat::bets(name, std::to_string(amount))
                             : chat::raises(name, std::to_string(amount)));
        currentBet += betSize;
        ++betsMade;
        seat.committed = currentBet;
        toAct = active - 1;
      } else {
        Chat(chat::checks(name));
        --toAct;
      }
      continue;
    }
    const double roll = chance(m_random);
    // The hero never folds: its low rolls miss the raise test and fall through to a call.
    if (seat.number != kHeroSeat && roll < kFoldChance) {
      Chat(chat::folds(name));
      m_queue.push_back({.kind = StepKind::Muck, .paced = false, .seat = seat.number});
      seat.active = false;
      --active;
      --toAct;
    } else if (canRaise && roll > 1.0 - kRaiseChance) {
      // For the small blind raising preflop with 5 already in, 10 + 10 - 5 = 15 is chatted and 20
      // is committed.
      const int amount = currentBet + betSize - seat.committed;
      Chat(chat::raises(name, std::to_string(amount)));
      currentBet += betSize;
      ++betsMade;
      seat.committed = currentBet;
      toAct = active - 1;
    } else {
      Chat(chat::calls(name, std::to_string(currentBet - seat.committed)));
      seat.committed = currentBet;
      --toAct;
    }
  }
  return active > 1;
}

}  // namespace tablesim
