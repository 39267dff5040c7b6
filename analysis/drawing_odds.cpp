#include "analysis/drawing_odds.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <string>

#include "analysis/report_shades.h"
#include "cards/evaluator.h"
#include "cards/subsets.h"

namespace analysis {
namespace {

using cards::Card;
using cards::CardMask;
using cards::PartialHand;

// The player's hand and the board's, each grown by the same run card.
struct HandAndBoard {
  PartialHand player;
  PartialHand board;
  HandAndBoard add(Card card) const { return {player.add(card), board.add(card)}; }
};

// Signed while corrections are applied; every count ends non-negative.
struct SignedCounts {
  std::int64_t total = 0;
  std::array<std::int64_t, cards::kHandTypeCount> byType{};

  void addRuns(int playerType, int boardType, std::int64_t runs) {
    total += runs;
    if (playerType > boardType) byType[playerType] += runs;
  }
  RunCounts finished() const {
    RunCounts out;
    out.total = static_cast<std::uint64_t>(total);
    for (int t = 0; t < cards::kHandTypeCount; ++t) {
      assert(byType[t] >= 0);
      out.byType[t] = static_cast<std::uint64_t>(byType[t]);
    }
    return out;
  }
};

RunCounts countByEnumeration(CardMask hand, CardMask board, CardMask excluded, int runCards) {
  SignedCounts counts;
  if (hand.count() + runCards <= 7) {
    // Each level of the enumeration adds its card to both partial hands once.
    cards::forEachSubset(runCards, excluded,
                         HandAndBoard{PartialHand::of(hand), PartialHand::of(board)},
                         [&counts](const HandAndBoard& hands) {
                           counts.addRuns(hands.player.type(), hands.board.type(), 1);
                         });
  } else {
    cards::forEachSubset(runCards, excluded, [&](CardMask run) {
      counts.addRuns(cards::evaluateType(hand | run), cards::evaluateType(board | run), 1);
    });
  }
  return counts.finished();
}

CardMask suitCards(int suit) { return CardMask::fromBits(std::uint64_t{0x1FFF} << (16 * suit)); }

constexpr std::int64_t kChoose[5][5] = {
    {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};

// Every run as a multiset of ranks, weighted by the number of ways to pick its cards from
// the live ones, typed as if no flush were possible.
class SuitBlindCounter {
 public:
  SuitBlindCounter(CardMask hand, CardMask board, CardMask live, SignedCounts& counts)
      : m_handKey(cards::rankKeySum(hand)), m_boardKey(cards::rankKeySum(board)), m_counts(counts) {
    for (int rank = 0; rank < cards::kRankCount; ++rank)
      for (int suit = 0; suit < cards::kSuitCount; ++suit)
        m_live[rank] += live.suitRanks(suit) >> rank & 1;
  }
  void count(int runCards) { visit(0, runCards, 0, 1); }

 private:
  void visit(int rank, int cardsLeft, std::uint32_t runKey, std::int64_t ways) {
    if (cardsLeft == 0) {
      m_counts.addRuns(cards::suitBlindType(m_handKey + runKey),
                       cards::suitBlindType(m_boardKey + runKey), ways);
      return;
    }
    if (rank == cards::kRankCount) return;
    const int most = std::min(m_live[rank], cardsLeft);
    for (int n = 0; n <= most; ++n)
      visit(rank + 1, cardsLeft - n, runKey + static_cast<std::uint32_t>(n) * cards::rankKey(rank),
            ways * kChoose[m_live[rank]][n]);
  }

  std::uint32_t m_handKey;
  std::uint32_t m_boardKey;
  std::array<int, cards::kRankCount> m_live{};
  SignedCounts& m_counts;
};

// Only runs that give the player's cards five of a suit can count differently from the
// suit-blind pass (the board's cards are among the player's). They are few: for each suit,
// enumerate the runs holding enough of it and put the true count in place of the blind one.
// Returns false when every run holds a flush (the caller then enumerates plainly).
bool correctForFlushes(CardMask hand, CardMask board, CardMask live, int runCards,
                       SignedCounts& counts) {
  const HandAndBoard start{PartialHand::of(hand), PartialHand::of(board)};
  for (int suit = 0; suit < cards::kSuitCount; ++suit) {
    const int needed = 5 - std::popcount(hand.suitRanks(suit));
    if (needed <= 0) return false;
    const cards::LiveCards suited(CardMask::fullDeck().without(live & suitCards(suit)));
    const cards::LiveCards others(CardMask::fullDeck().without(live.without(suitCards(suit))));
    // Exactly `n` run cards of this suit: the sets are disjoint, and no run gets five cards
    // of two suits.
    for (int n = needed; n <= runCards; ++n) {
      suited.forEachSubset(n, start, [&](const HandAndBoard& withSuited) {
        others.forEachSubset(runCards - n, withSuited, [&](const HandAndBoard& hands) {
          counts.addRuns(hands.player.type(), hands.board.type(), 1);
          counts.addRuns(hands.player.suitBlindType(), hands.board.suitBlindType(), -1);
        });
      });
    }
  }
  return true;
}

// The value with two decimals and a suffix, as printf's "%.2f" writes it (to_chars rounds
// the exact binary value the same way, only faster).
std::string twoDecimals(float value, std::string_view suffix) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                 std::chars_format::fixed, 2)
                       .ptr;
  return std::string(text, end).append(suffix);
}

}  // namespace

RunCounts countImprovingRuns(CardMask hole, CardMask board, CardMask excluded, int runCards) {
  if (runCards < 0 || runCards > cards::kMaxSubsetSize) return {};
  const CardMask hand = hole | board;
  const CardMask live = CardMask::fullDeck().without(excluded);
  if (hand.count() + runCards > 7 || runCards > live.count())
    return countByEnumeration(hand, board, excluded, runCards);
  SignedCounts counts;
  SuitBlindCounter(hand, board, live, counts).count(runCards);
  if (!correctForFlushes(hand, board, live, runCards, counts))
    return countByEnumeration(hand, board, excluded, runCards);
  return counts.finished();
}

bool sectionRuns(Street street, const AnalysisState& state) {
  if (state.playerCount < 1) return false;
  switch (street) {
    case Street::Flop: return state.boardCount == 0;
    case Street::Turn: return state.boardCount <= 3;
    case Street::River: return state.boardCount <= 4;
  }
  return false;
}

int runCardCount(Street street, const AnalysisState& state) {
  switch (street) {
    case Street::Flop: return 3;
    case Street::Turn: return 4 - state.boardCount;
    case Street::River: return 5 - state.boardCount;
  }
  return 0;
}

RunCounts countDrawingOdds(Street street, const AnalysisState& state) {
  return countImprovingRuns(state.playerCards[0], state.boardCards, state.excludedCards(),
                            runCardCount(street, state));
}

void reportDrawingOdds(const RunCounts& counts, std::string_view title, common::ReportHost& host) {
  host.AddResultRow({"Chances on the " + std::string(title), "# cards", "%", "Odds", common::kBlack,
                     kStandardShade});
  for (int type = 0; type < cards::kHandTypeCount; ++type) {
    const std::uint64_t count = counts.byType[type];
    if (count == 0 || count == counts.total) continue;
    // Single precision throughout, as the figures have always been shown.
    const float percent = static_cast<float>(count) * 100.0f / static_cast<float>(counts.total);
    const float odds = 100.0f / percent;
    host.AddResultRow({std::string(cards::handTypeName(type)), std::to_string(count),
                       twoDecimals(percent, "%"), twoDecimals(odds, ":1"), common::kBlack,
                       common::kWhite});
  }
}

}  // namespace analysis
