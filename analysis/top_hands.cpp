#include "analysis/top_hands.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "analysis/analysis_state.h"
#include "analysis/drawing_odds.h"
#include "analysis/notation.h"
#include "analysis/report_shades.h"
#include "cards/evaluator.h"
#include "cards/subsets.h"
#include "common/request_stamp.h"
#include "common/scoped_timer.h"

namespace analysis {
namespace {

using cards::CardMask;
using cards::HandValue;

constexpr int kTopHandsShown = 99;
constexpr std::uint64_t kMaxHoldings = 2'598'960;

// Every holding with the board, then each player's hand, in that order. The report needs
// the table as if sorted by value, equal values keeping this order; so an entry's sort key
// is its value, then its place here, and only the best entries are ever put in order.
struct HandTable {
  std::vector<CardMask> hands;
  std::vector<HandValue> values;

  void add(CardMask hand, HandValue value) {
    hands.push_back(hand);
    values.push_back(value);
  }
  std::size_t size() const { return hands.size(); }
  std::uint64_t sortKey(std::size_t entry) const {
    return std::uint64_t{values[entry]} << 32 | entry;
  }
  // The indexes of the `count` last entries in sorted order, the very last first.
  std::vector<std::uint32_t> best(std::size_t count) const {
    std::vector<std::uint64_t> keys(size());
    for (std::size_t i = 0; i < size(); ++i) keys[i] = sortKey(i);
    count = std::min(count, keys.size());
    const auto end = keys.begin() + static_cast<std::ptrdiff_t>(count);
    // Selecting the best and then ordering only them beats ordering the whole table.
    std::nth_element(keys.begin(), end, keys.end(), std::greater<>());
    std::sort(keys.begin(), end, std::greater<>());
    std::vector<std::uint32_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint32_t>(keys[i]);
    return out;
  }
  // 1 + the number of entries whose value is greater: equal values share the better rank.
  int rankOf(HandValue value) const {
    return 1 + static_cast<int>(std::count_if(values.begin(), values.end(),
                                              [value](HandValue v) { return v > value; }));
  }
};

// Two-card hands have no kickers to speak of: "NoPair (A K 2 2 2)" reads "NoPair (A K)".
std::string handText(HandValue value, bool emptyBoard) {
  std::string text = cards::valueText(value);
  if (!emptyBoard) return text;
  constexpr std::string_view kFiller = " 2 2 2";
  for (std::size_t at; (at = text.find(kFiller)) != std::string::npos;)
    text.erase(at, kFiller.size());
  return text;
}

std::string rankText(int rank) { return std::to_string(rank) + std::string(ordinalSuffix(rank)); }

// `best` is the last entry in sorted order.
void reportPlayers(const AnalysisState& state, const HandTable& table, std::uint32_t best,
                   common::ReportHost& host) {
  const int entries = static_cast<int>(table.size());
  const bool emptyBoard = state.boardCount == 0;
  for (int p = 0; p < state.playerCount; ++p) {
    const CardMask hole = state.playerCards[p];
    const HandValue value = cards::evaluate(hole | state.boardCards);
    const int rank = table.rankOf(value);
    if (rank <= 3) host.PlayNutsSound();

    const std::string rankLine = (p == 0 ? std::string("Your hand is ranked ")
                                         : "Player " + std::to_string(p + 1) + " is ranked ") +
                                 std::to_string(rank) + "/" + std::to_string(entries);
    const std::string name = StartingHandName(hole.text());
    host.AddResultRow({rankLine, name, rankText(rank),
                       "SM group: " + std::to_string(startingHandGroup(name)), common::kBlack,
                       kStandardShade});
    host.AddResultRow({"Your hand: " + handText(value, emptyBoard), hole.text(), "", rankText(rank),
                       common::kBlack, kStandardShade});
    host.AddResultRow({"Best hand: " + handText(table.values[best], emptyBoard),
                       table.hands[best].without(state.boardCards).text(), "", "1st",
                       common::kBlack, kBestHandShade});
  }
}

// The number of k-card subsets of n cards.
std::uint64_t subsetCount(int n, int k) {
  if (k < 0 || k > n) return 0;
  std::uint64_t count = 1;
  for (int i = 1; i <= k; ++i)
    count = count * static_cast<std::uint64_t>(n - k + i) / static_cast<std::uint64_t>(i);
  return count;
}

// Adds the `holdings` holdings of `holdingCards` cards outside the excluded ones.
void enumerateHoldings(const AnalysisState& state, int holdingCards, std::uint64_t holdings,
                       HandTable& table) {
  const CardMask excluded = state.excludedCards();
  table.hands.reserve(static_cast<std::size_t>(holdings) + kMaxPlayers);
  table.values.reserve(static_cast<std::size_t>(holdings) + kMaxPlayers);
  if (state.boardCards.count() + holdingCards <= 7) {
    // The board's partial hand is built once; each holding adds its cards to it.
    cards::forEachSubset(
        holdingCards, excluded, cards::PartialHand::of(state.boardCards),
        [&table](const cards::PartialHand& hand) { table.add(hand.cards(), hand.value()); });
  } else {
    cards::forEachSubset(holdingCards, excluded, [&](CardMask holding) {
      const CardMask hand = holding | state.boardCards;
      table.add(hand, cards::evaluate(hand));
    });
  }
}

// `best`: the entries to examine, the very last in sorted order first.
void reportTopHands(const AnalysisState& state, const HandTable& table,
                    const std::vector<std::uint32_t>& best, common::ReportHost& host) {
  host.AddResultRow({"Top Hands", "", "", "", common::kWhite, kTitleShade});
  const int examined = static_cast<int>(best.size());
  HandValue lastValue = 0;
  constexpr int kNone = -1;  // no holding printed yet, or an empty holding text
  int lastFirstChar = kNone;
  for (int position = 1; position <= examined; ++position) {
    const std::uint32_t entry = best[static_cast<std::size_t>(position) - 1];
    const HandValue value = table.values[entry];
    if (value == lastValue) continue;
    const std::string holding = table.hands[entry].without(state.boardCards).text();
    const int firstChar = holding.empty() ? kNone : static_cast<unsigned char>(holding[0]);
    // Of consecutive flushes led by the same rank only the best is listed.
    if (cards::handType(value) == cards::kFlush && firstChar != kNone && firstChar == lastFirstChar)
      continue;
    char rankLabel[32];
    std::snprintf(rankLabel, sizeof rankLabel, "Rank %2d", position);
    host.AddResultRow({rankLabel, std::string(cards::handTypeName(cards::handType(value))), holding,
                       "", common::kBlack, kStandardShade});
    lastValue = value;
    lastFirstChar = firstChar;
  }
}

}  // namespace

int getTopHands(std::vector<std::string> argv, std::uint32_t requestStamp,
                common::ReportHost& host) {
  const common::ScopedTimer timer("getTopHands", 100);
  const AnalysisState state = parseArguments(argv);

  HandTable table;
  const int holdingCards = state.cardsPerHand - state.boardCount;
  const bool countInRange = holdingCards >= 0 && holdingCards <= cards::kMaxSubsetSize;
  const std::uint64_t holdings =
      countInRange ? subsetCount(cards::kDeckSize - state.excludedCards().count(), holdingCards)
                   : 0;
  // Beyond every five-card holding (2,598,960 entries, some 30 MB) the table is not built:
  // such counts come only from hand-typed "-n" values, and a six-card enumeration of a
  // bare deck would need a quarter of a gigabyte.
  if (!countInRange || holdings > kMaxHoldings) {
    std::fputs("CardEnum - illegal card  count\n", stderr);
  } else {
    enumerateHoldings(state, holdingCards, holdings, table);
  }
  for (int p = 0; p < state.playerCount; ++p) {
    const CardMask hand = state.playerCards[p] | state.boardCards;
    table.add(hand, cards::evaluate(hand));
  }

  if (common::isSuperseded(requestStamp)) return 0;

  const std::vector<std::uint32_t> best = table.best(kTopHandsShown);
  if (!best.empty()) reportPlayers(state, table, best.front(), host);

  constexpr std::pair<Street, std::string_view> kSections[] = {
      {Street::Flop, "FLOP"}, {Street::Turn, "TURN"}, {Street::River, "RIVER"}};
  for (const auto& [street, title] : kSections) {
    if (common::isSuperseded(requestStamp)) return 0;
    if (!sectionRuns(street, state)) continue;
    reportDrawingOdds(countDrawingOdds(street, state), title, host);
  }

  if (common::isSuperseded(requestStamp)) return 0;
  reportTopHands(state, table, best, host);
  return 0;
}

}  // namespace analysis
