// The whole report against a plain rendering of the same steps: every holding evaluated
// and stably sorted, every run of the drawing odds enumerated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/notation.h"
#include "analysis/tests/recording_host.h"
#include "analysis/top_hands.h"
#include "cards/evaluator.h"
#include "cards/subsets.h"

namespace analysis {
namespace {

using cards::CardMask;
using cards::HandValue;
using testing::columns;
using testing::RecordingHost;

// Float arguments reach this function as double, just as they would through printf's varargs.
std::string printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string withoutFiller(std::string text, bool emptyBoard) {
  // With an empty board, every six-character " 2 2 2" is cut from the value text before
  // comparison; with a board, the text stays whole.
  for (std::size_t at; emptyBoard && (at = text.find(" 2 2 2")) != std::string::npos;)
    text.erase(at, 6);
  return text;
}

// Column texts of every row, "*" standing for a PlayNutsSound call.
std::vector<std::string> plainReport(const std::vector<std::string>& argv) {
  std::vector<std::string> out;
  const AnalysisState state = parseArguments(argv);
  const CardMask excluded = state.excludedCards();
  struct Entry {
    CardMask hand;
    HandValue value;
  };
  std::vector<Entry> table;
  // One table entry per holding of cardsPerHand - boardCount cards outside every excluded card,
  // joined with the board. The players' real hands are appended after these.
  cards::forEachSubset(state.cardsPerHand - state.boardCount, excluded, [&](CardMask holding) {
    table.push_back({holding | state.boardCards, cards::evaluate(holding | state.boardCards)});
  });
  for (int p = 0; p < state.playerCount; ++p) {
    const CardMask hand = state.playerCards[p] | state.boardCards;
    table.push_back({hand, cards::evaluate(hand)});
  }
  // Ascending and stable, so among equal values the later entry stays later. table.back() holds
  // the best value, and a player's hand beats an equal enumerated holding to that place because
  // players are pushed last.
  std::stable_sort(table.begin(), table.end(),
                   [](const Entry& a, const Entry& b) { return a.value < b.value; });

  const bool emptyBoard = state.boardCount == 0;
  const int n = static_cast<int>(table.size());
  for (int p = 0; p < state.playerCount; ++p) {
    const CardMask hole = state.playerCards[p];
    const HandValue v = cards::evaluate(hole | state.boardCards);
    int rank = 1;
    // The rank is one plus the number of entries strictly better, so ties share a rank: two better
    // entries give "3rd".
    for (const Entry& e : table) rank += e.value > v ? 1 : 0;
    // A rank of 1 to 3 is preceded by a PlayNutsSound event, written as "*".
    if (rank <= 3) out.push_back("*");
    const std::string r = std::to_string(rank) + std::string(ordinalSuffix(rank));
    const std::string name = StartingHandName(hole.text());
    // n counts every enumerated holding plus each player's hand.
    out.push_back(
        (p == 0 ? "Your hand is ranked " : "Player " + std::to_string(p + 1) + " is ranked ") +
        std::to_string(rank) + "/" + std::to_string(n) + "|" + name + "|" + r +
        "|SM group: " + std::to_string(startingHandGroup(name)));
    out.push_back("Your hand: " + withoutFiller(cards::valueText(v), emptyBoard) + "|" +
                  hole.text() + "||" + r);
    // The best entry is table.back(), shown without the board's cards.
    out.push_back("Best hand: " + withoutFiller(cards::valueText(table.back().value), emptyBoard) +
                  "|" + table.back().hand.without(state.boardCards).text() + "||1st");
  }

  struct Section {
    const char* title;
    bool runs;
    int runCards;
  };
  const int bc = state.boardCount;
  const bool player = state.playerCount > 0;
  // The same street rules as sectionRuns and runCardCount, restated independently.
  const Section sections[] = {{"FLOP", player && bc == 0, 3},
                              {"TURN", player && bc <= 3, 4 - bc},
                              {"RIVER", player && bc <= 4, 5 - bc}};
  for (const Section& s : sections) {
    if (!s.runs) continue;
    std::uint64_t total = 0;
    std::array<std::uint64_t, 9> counts{};
    cards::forEachSubset(s.runCards, excluded, [&](CardMask run) {
      const int playerType = cards::evaluateType(state.playerCards[0] | state.boardCards | run);
      if (playerType > cards::evaluateType(state.boardCards | run)) ++counts[playerType];
      ++total;
    });
    out.push_back(std::string("Chances on the ") + s.title + "|# cards|%|Odds");
    for (int t = 0; t < 9; ++t) {
      // A type that no run reaches, or that every run reaches, gets no line.
      if (counts[t] == 0 || counts[t] == total) continue;
      const float percent = static_cast<float>(counts[t]) * 100.0f / static_cast<float>(total);
      out.push_back(std::string(cards::handTypeName(t)) + "|" + std::to_string(counts[t]) + "|" +
                    printed("%.2f%%", percent) + "|" + printed("%.2f:1", 100.0f / percent));
    }
  }

  out.push_back("Top Hands|||");
  HandValue last = 0;
  char lastFirst = 0;
  // Walks down from the best over at most 99 table entries. i counts skipped entries too, so the
  // shown Rank numbers can have gaps.
  for (int i = 0; i < std::min(99, n); ++i) {
    const Entry& e = table[static_cast<std::size_t>(n - 1 - i)];
    // Only the last shown value is compared, so a run of equal values next to each other in sorted
    // order is shown once.
    if (e.value == last) continue;
    const std::string holding = e.hand.without(state.boardCards).text();
    // A flush whose holding text starts with the same character as the last shown holding is
    // skipped.
    if (cards::handType(e.value) == cards::kFlush && holding[0] == lastFirst) continue;
    // "%2.0f" pads to two places, so entry 1 prints "Rank  1".
    out.push_back(printed("Rank %2.0f", i + 1) + "|" +
                  std::string(cards::handTypeName(cards::handType(e.value))) + "|" + holding + "|");
    last = e.value;
    lastFirst = holding[0];
  }
  return out;
}

std::vector<std::string> fastReport(const std::vector<std::string>& argv) {
  RecordingHost host;
  getTopHands(argv, 0, host);
  std::vector<std::string> out;
  // Events keep their order, with sounds written as "*", matching plainReport's encoding.
  for (const auto& e : host.events) out.push_back(e.nuts ? "*" : columns(e.row));
  return out;
}

// Argument lists as the table sends them: 0-3 players' hole cards, then a board of 0 or
// 3-5 cards (sometimes 1 or 2), sometimes a dead card.
std::vector<std::string> randomArguments(std::mt19937& random, int boardSize) {
  std::array<std::uint8_t, cards::kDeckSize> deck{};
  for (int i = 0; i < cards::kDeckSize; ++i) deck[i] = static_cast<std::uint8_t>(i);
  std::shuffle(deck.begin(), deck.end(), random);
  std::vector<std::string> argv{"foldwatch"};
  int at = 0;
  // 0 to 3 players, so some lists have only a board or no cards at all.
  const int players = static_cast<int>(random() % 4);
  for (int i = 0; i < 2 * players; ++i) argv.push_back(cards::cardText(cards::Card{deck[at++]}));
  // One list in four adds a "-d" dead card.
  if (random() % 4 == 0) {
    argv.push_back("-d");
    argv.push_back(cards::cardText(cards::Card{deck[at++]}));
  }
  // An empty board gets no "--". Every card comes from one shuffle, so no card repeats.
  if (boardSize > 0) {
    argv.push_back("--");
    for (int i = 0; i < boardSize; ++i) argv.push_back(cards::cardText(cards::Card{deck[at++]}));
  }
  return argv;
}

void compareOnRandomArguments(int boardSize, int lists, unsigned seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < lists; ++i) {
    const auto argv = randomArguments(random, boardSize);
    std::string tokens;
    for (const auto& t : argv) tokens += t + " ";
    // The whole report must match row for row, including where the sounds fall.
    ASSERT_EQ(fastReport(argv), plainReport(argv)) << tokens << "(seed " << seed << ")";
  }
}

// Fewer lists for one- and two-card boards, whose longer runs cost more to enumerate.
TEST(ReportReferenceTest, FlopTurnRiverAndPartialBoards) {
  compareOnRandomArguments(3, 400, 11);
  compareOnRandomArguments(4, 400, 12);
  compareOnRandomArguments(5, 400, 13);
  compareOnRandomArguments(1, 10, 14);
  compareOnRandomArguments(2, 20, 15);
}

// Preflop enumerates runs of up to five cards, hence the slow suite.
TEST(ReportReferenceSlow, Preflop) { compareOnRandomArguments(0, 25, 16); }

}  // namespace
}  // namespace analysis
