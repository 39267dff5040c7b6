/*
 * Runs RandomDealer to its end and checks its steps as fixed-limit poker would judge them.
 * allSteps collects every step, splitHands cuts them into hands at each blinds line, and
 * refereeHand replays one hand's cards, chips and line order, returning the first inconsistency as
 * text. The tests run these over several seeds and table sizes, feed the chat through the
 * watcher's ParseChatLine and HandState to compare pot totals, and compare runs to show that the
 * seed alone fixes the output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <map>
#include <string>
#include <vector>

#include "common/table_sink.h"
#include "tools/table-sim/random_dealer.h"
#include "tools/table-sim/tests/chat_rules.h"
#include "watch/chat_parser.h"
#include "watch/hand_state.h"

namespace tablesim {
namespace {

std::vector<Step> allSteps(const RandomOptions& options) {
  RandomDealer dealer(options);
  std::vector<Step> steps;
  while (auto step = dealer.NextStep()) {
    steps.push_back(std::move(*step));
    if (steps.size() > 100000) break;  // a dealer that never stops
  }
  return steps;
}

// A new hand starts at each "Dealer: Blinds" chat line and runs up to the next one, so a hand's
// trailing pause stays with it; steps before the first blinds line are dropped.
std::vector<std::vector<Step>> splitHands(const std::vector<Step>& steps) {
  std::vector<std::vector<Step>> hands;
  for (const auto& step : steps) {
    if (step.kind == StepKind::Chat && step.text.starts_with("Dealer: Blinds"))
      hands.emplace_back();
    if (!hands.empty()) hands.back().push_back(step);
  }
  return hands;
}

// Finds a seat by trying playerName for every seat; 0 means no seat has that name, which
// refereeHand reports as an unknown player.
int seatOf(const std::string& name) {
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    if (playerName(seat) == name) return seat;
  }
  return 0;
}

// Replays one hand as a referee of fixed-limit betting would, from its steps alone, and reports
// the first thing that does not add up (empty when all is well).
std::string refereeHand(const std::vector<Step>& hand, const std::vector<int>& seats) {
  std::bitset<52> used;
  // take marks a card in a 52-bit set at 4*(rank-2)+suit, e.g. a 2 of suit 0 at 0 and an ace of
  // suit 3 at 51; the range checks short-circuit before the set is read, and a repeated card
  // fails.
  const auto take = [&](const DealtCard& c) {
    const auto k = static_cast<std::size_t>(4 * (c.rank - 2) + c.suit);
    if (c.rank < 2 || c.rank > 14 || c.suit < 0 || c.suit > 3 || used.test(k)) return false;
    used.set(k);
    return true;
  };
  std::map<int, int> committed;  // seat -> put in this round
  std::vector<int> active;
  int currentBet = 0;
  // Bets on the first two rounds use kSmallBet; from street 2 on, kBigBet, as set when each board
  // step arrives.
  int betSize = kSmallBet;
  // The big blind post sets betsMade to 1, so preflop the cap kBetsPerRound counts it as the first
  // bet.
  int betsMade = 0;
  int street = 0;  // 0 preflop .. 3 river
  std::size_t holes = 0;
  std::vector<DealtCard> lastBoard;
  // The seat whose fold still awaits its muck step, or 0 when none is pending.
  int lastFolded = 0;
  for (std::size_t i = 0; i < hand.size(); ++i) {
    const Step& step = hand[i];
    const std::string where = "step " + std::to_string(i) + ": ";
    if (step.kind == StepKind::Hole) {
      if (!take(step.cards[0]) || !take(step.cards[1])) return where + "a card dealt twice";
      if (std::find(seats.begin(), seats.end(), step.seat) == seats.end()) {
        return where + "cards at an empty seat";
      }
      // The first hole step must be paced and every later one unpaced, so all hands after the
      // first appear together with it.
      if ((holes == 0) != step.paced) return where + "hole cards not shown at once";
      active.push_back(step.seat);
      ++holes;
      continue;
    }
    if (step.kind == StepKind::Board) {
      for (const auto& c : step.cards) {
        if (!take(c)) return where + "a card dealt twice";
      }
      // The round before must be over: everyone still in has put in the same.
      for (int seat : active) {
        if (committed[seat] != currentBet) return where + "street dealt with bets open";
      }
      lastBoard = step.cards;
      ++street;
      // Commitments and the bet level restart at zero, so checks and bets on the new street are
      // judged afresh.
      committed.clear();
      currentBet = 0;
      betsMade = 0;
      betSize = street >= 2 ? kBigBet : kSmallBet;
      continue;
    }
    if (step.kind == StepKind::Muck) {
      // A muck must name the seat that folded last and be unpaced; a second fold before the muck
      // replaces lastFolded, so the earlier seat's muck would be refused.
      if (step.seat != lastFolded || step.paced) return where + "a muck without its fold";
      lastFolded = 0;
      continue;
    }
    // Other step kinds, such as Pause and Clear, are passed over.
    if (step.kind != StepKind::Chat) continue;
    const auto rules = matchingRules(step.text);
    const bool isCheck = step.text.ends_with(" checks.");
    const bool isFold = step.text.ends_with(" folds.");
    // Check and fold lines must match no chat rule, every other line exactly one.
    if (rules.size() != ((isCheck || isFold) ? 0u : 1u)) return where + "odd line " + step.text;
    std::string name;
    if (isCheck || isFold) {
      // For example "Dealer: Ann folds." gives the name "Ann".
      const std::string body = step.text.substr(8);  // after "Dealer: "
      name = body.substr(0, body.find(' '));
    }
    if (isCheck) {
      // A check is allowed only when the seat already matches the current bet, e.g. anyone before
      // a bet on a later street.
      if (committed[seatOf(name)] != currentBet) return where + "a check facing a bet";
      continue;
    }
    if (isFold) {
      const int seat = seatOf(name);
      if (seat == kHeroSeat) return where + "the hero folded";
      // Folding with nothing owed is refused, so a player who could check never folds.
      if (committed[seat] == currentBet) return where + "a fold with nothing to call";
      active.erase(std::remove(active.begin(), active.end(), seat), active.end());
      lastFolded = seat;
      continue;
    }
    const auto& m = rules.front();
    switch (m.rule) {
      case ChatRule::Blinds:
        if (m.groups[1] != "5" || m.groups[2] != "10") return where + step.text;
        continue;
      case ChatRule::NewGame: continue;
      case ChatRule::Flop:
      case ChatRule::Turn:
      case ChatRule::River: {
        // The line names the cards just shown.
        std::string named;
        // Card groups from index 1 for the flop and 2 for the turn and river are joined and must
        // equal the text of the last board step's cards.
        for (std::size_t g = m.rule == ChatRule::Flop ? 1 : 2; g < m.groups.size(); ++g) {
          named += m.groups[g].str();
        }
        std::string shown;
        for (const auto& c : lastBoard) shown += cardText(c);
        // street counts board steps so far, so the first board must be announced as the flop, the
        // second as the turn and any later one as the river.
        const ChatRule expected = street == 1   ? ChatRule::Flop
                                  : street == 2 ? ChatRule::Turn
                                                : ChatRule::River;
        if (named != shown || m.rule != expected || step.paced) return where + step.text;
        continue;
      }
      default: break;
    }
    // The remaining rules are read with the player name in group 1 and the amount in group 2.
    const int seat = seatOf(m.groups[1].str());
    const int amount = std::stoi(m.groups[2].str());
    if (seat == 0) return where + "unknown player in " + step.text;
    int& in = committed[seat];
    switch (m.rule) {
      case ChatRule::SmallBlindPost:
        if (amount != kSmallBlind) return where + step.text;
        in = amount;
        break;
      case ChatRule::BigBlindPost:
        if (amount != kBigBlind) return where + step.text;
        in = amount;
        currentBet = kBigBlind;
        betsMade = 1;
        break;
      case ChatRule::Call:
        // A call pays exactly what the seat still owes: facing 20 with 10 in, the line must say
        // 10; a call of zero is refused.
        if (amount != currentBet - in || amount <= 0) return where + "wrong call " + step.text;
        in = currentBet;
        break;
      case ChatRule::Bet:
      case ChatRule::Raise:
        // A bet needs no bet open and a raise needs one; preflop the big blind makes currentBet
        // nonzero, so the first aggression there must be a raise.
        if ((m.rule == ChatRule::Bet) != (currentBet == 0)) return where + step.text;
        if (betsMade >= kBetsPerRound) return where + "a raise over the cap";
        // The amount is the new level minus what the seat already has in: with currentBet 10,
        // betSize 10 and 5 in, a raise must say 15.
        if (amount != currentBet + betSize - in) return where + "wrong size " + step.text;
        currentBet += betSize;
        in = currentBet;
        ++betsMade;
        break;
      default: return where + "unexpected " + step.text;
    }
  }
  // After the last step every seat in seats must have had hole cards, so a hand cut short fails
  // here.
  if (holes != seats.size()) return "not every seat was dealt";
  if (lastFolded != 0) return "a fold without its muck";
  // The hand ends with one player left or after the river's round, and bets settled.
  for (int seat : active) {
    if (committed[seat] != currentBet) return "the hand ended with bets open";
  }
  // More than one player left means a showdown, which must come after the river's round (street
  // 3).
  if (active.size() > 1 && street != 3) return "the hand stopped before the river";
  // hand.back() needs a non-empty hand, which splitHands ensures since each hand begins with its
  // blinds line.
  if (hand.back().kind != StepKind::Pause) return "no pause after the hand";
  return "";
}

// Many hands over several seeds and table sizes: cards from one deck, chips that add up,
// every line recognised as meant, and the hand's shape.
TEST(RandomDealerTest, HandsAreDealtAndBetConsistently) {
  int reachedRiver = 0;
  int endedEarly = 0;
  for (const std::uint32_t seed : {1u, 2u, 7u, 4711u}) {
    for (const int players : {2, 3, 6, 10}) {
      const RandomOptions options{.seed = seed, .hands = 25, .players = players};
      RandomDealer seatsOnly(options);
      // A separate dealer built from the same options gives the seat list, so the one drawing
      // steps in allSteps starts untouched.
      const std::vector<int> seats = seatsOnly.seats();
      ASSERT_EQ(seats.size(), static_cast<std::size_t>(players));
      ASSERT_TRUE(std::is_sorted(seats.begin(), seats.end()));
      ASSERT_EQ(seats.front(), kHeroSeat);
      const auto hands = splitHands(allSteps(options));
      ASSERT_EQ(hands.size(), 25u) << "seed " << seed << " players " << players;
      std::string lastSmallBlind;
      for (std::size_t h = 0; h < hands.size(); ++h) {
        const auto& hand = hands[h];
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << " players " << players << " hand " << h);
        // At least five steps, since hand[1] is read as the game line and hand[2] as the small
        // blind post.
        ASSERT_GE(hand.size(), 5u);
        EXPECT_TRUE(isGameStartLine(hand[1].text)) << hand[1].text;
        EXPECT_EQ(refereeHand(hand, seats), "");
        // The button moves: the small blind is somebody else in the next hand.
        const std::string smallBlind = hand[2].text;
        EXPECT_NE(smallBlind, lastSmallBlind);
        lastSmallBlind = smallBlind;
        const bool river = std::any_of(hand.begin(), hand.end(), [](const Step& s) {
          return s.text.starts_with("Dealer: ** Dealing River");
        });
        (river ? reachedRiver : endedEarly) += 1;
      }
    }
  }
  // Both endings occur, so the checks above saw folds round the table as well as showdowns.
  EXPECT_GT(reachedRiver, 50);
  // These thresholds are over 4 seeds × 4 table sizes × 25 hands, 400 hands in all.
  EXPECT_GT(endedEarly, 5);
}

// The watcher's own parser over the dealer's chat: every betting line is recognised and counted
// into the pot, checks and folds are passed over, and each game line empties the seven slots.
TEST(RandomDealerTest, TheWatchersParserCountsThePotOfEveryHand) {
  // A placement with rank 0 adds 1 and any real card 1000, so the expected total of 7 per hand
  // over 20 hands passes only if every placement was an empty slot.
  struct Recorder : common::TableSink {
    int placements = 0;
    void PostPlacement(common::CanvasCard card, int) override {
      placements += card.rank == 0 ? 1 : 1000;
    }
    void RequestRepaint() override {}
  } table;
  watch::HandState state;
  state.Reset();
  const auto hands = splitHands(allSteps({.seed = 31, .hands = 20, .players = 5}));
  ASSERT_EQ(hands.size(), 20u);
  // state is shared across hands, so the per-hand pot check relies on each game line starting the
  // pot afresh.
  for (std::size_t h = 0; h < hands.size(); ++h) {
    double putIn = 0;  // every amount of the hand's chat
    for (const auto& step : hands[h]) {
      if (step.kind != StepKind::Chat) continue;
      const bool ignored = step.text.ends_with(" checks.") || step.text.ends_with(" folds.");
      // With pauseOnNewGame off, ParseChatLine must return true for every line but checks and
      // folds.
      EXPECT_EQ(watch::ParseChatLine(step.text, state, table, {.pauseOnNewGame = false}), !ignored)
          << step.text;
      const auto rules = matchingRules(step.text);
      if (rules.size() != 1) continue;
      switch (rules.front().rule) {
        case ChatRule::SmallBlindPost:
        case ChatRule::BigBlindPost:
        case ChatRule::Call:
        case ChatRule::Raise:
        // All five money rules carry their amount in group 2.
        case ChatRule::Bet: putIn += std::stod(rules.front().groups[2].str()); break;
        default: break;
      }
    }
    // At a game line the parser counts both blinds once more before the posts.
    EXPECT_DOUBLE_EQ(state.pot.load(), kSmallBlind + kBigBlind + putIn) << "hand " << h;
    // The big blind taken from the chat stays at kBigBlind in every hand.
    EXPECT_DOUBLE_EQ(state.bigBlind.load(), kBigBlind);
  }
  EXPECT_EQ(table.placements, 7 * 20);
}

TEST(RandomDealerTest, TheSeedDecidesEverything) {
  // Joins each step's text, seat and cards into one string per seed, so equal strings mean
  // identical runs and 99 against 100 must differ somewhere.
  const auto text = [](std::uint32_t seed) {
    std::string all;
    for (const auto& step : allSteps({.seed = seed, .hands = 3, .players = 4})) {
      all += step.text + "|" + std::to_string(step.seat);
      for (const auto& c : step.cards) all += cardText(c);
      all += "\n";
    }
    return all;
  };
  EXPECT_EQ(text(99), text(99));
  EXPECT_NE(text(99), text(100));
}

// Game numbers, read from group 1 of each NewGame line, must rise by one per hand from whatever
// the first is.
TEST(RandomDealerTest, GameNumbersCountUp) {
  std::vector<long> numbers;
  for (const auto& step : allSteps({.seed = 5, .hands = 4, .players = 3})) {
    const auto rules = matchingRules(step.text);
    if (!rules.empty() && rules.front().rule == ChatRule::NewGame) {
      numbers.push_back(std::stol(rules.front().groups[1].str()));
    }
  }
  ASSERT_EQ(numbers.size(), 4u);
  for (std::size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[0] + long(i));
}

}  // namespace
}  // namespace tablesim
