/*
 * Checks the drawing-odds section: the exact rows for a fixed hand, the row shades, which streets
 * run, the skipping of empty and universal types, and the odds arithmetic. Two randomized checks
 * compare countImprovingRuns first with a plain enumeration of every run, then with itself after a
 * suit permutation of all three masks. States come from parseArguments through stateOf, and report
 * renders a section through RecordingHost into "a|b|c|d" strings.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/drawing_odds.h"
#include "analysis/report_shades.h"
#include "analysis/tests/recording_host.h"
#include "cards/evaluator.h"
#include "cards/subsets.h"

namespace analysis {
namespace {

using cards::CardMask;
using testing::columns;
using testing::RecordingHost;

AnalysisState stateOf(std::vector<std::string> tokens) {
  // parseArguments never reads argv[0], so a placeholder program name keeps the first card token.
  tokens.insert(tokens.begin(), "prog");
  return parseArguments(tokens);
}

// The counting written the plain way: every run, both types from the masks.
RunCounts plainCounts(CardMask hole, CardMask board, CardMask excluded, int runCards) {
  RunCounts counts;
  cards::forEachSubset(runCards, excluded, [&](CardMask run) {
    const int playerType = cards::evaluateType(hole | board | run);
    // The player's type counts only when it is strictly above the board's, the same rule
    // countImprovingRuns uses.
    if (playerType > cards::evaluateType(board | run)) ++counts.byType[playerType];
    ++counts.total;
  });
  return counts;
}

std::vector<std::string> report(Street street, const char* title, const AnalysisState& state) {
  RecordingHost host;
  reportDrawingOdds(countDrawingOdds(street, state), title, host);
  std::vector<std::string> out;
  for (const auto& row : host.rows()) out.push_back(columns(row));
  return out;
}

TEST(DrawingOddsTest, FlushDrawOnTheFlop) {
  const AnalysisState state = stateOf({"Ah", "Kh", "--", "Qh", "Jh", "2c"});
  // With three board cards the FLOP section is off, and TURN and RIVER run.
  EXPECT_FALSE(sectionRuns(Street::Flop, state));
  ASSERT_TRUE(sectionRuns(Street::Turn, state));
  ASSERT_TRUE(sectionRuns(Street::River, state));

  // The turn draws one of 47 live cards. Of the nine hearts left, Th makes the straight flush and
  // the other 8 make flushes. The three other tens make straights. The three other aces and three
  // other kings make pairs: 6/47 = 12.77%, and 100/12.77 = 7.83.
  EXPECT_EQ(report(Street::Turn, "TURN", state),
            (std::vector<std::string>{"Chances on the TURN|# cards|%|Odds",
                                      "OnePair|6|12.77%|7.83:1", "Straight|3|6.38%|15.67:1",
                                      "Flush|8|17.02%|5.88:1", "StFlush|1|2.13%|47.00:1"}));

  const auto river = report(Street::River, "RIVER", state);
  ASSERT_EQ(river.size(), 7u);
  EXPECT_EQ(river[0], "Chances on the RIVER|# cards|%|Odds");
  // The river counts 47 choose 2 = 1081 runs; 126/1081 = 11.66%.
  EXPECT_EQ(river[1], "OnePair|126|11.66%|8.58:1");
  EXPECT_EQ(river[2], "TwoPair|57|5.27%|18.96:1");
  EXPECT_EQ(river[3], "Trips|6|0.56%|180.17:1");
  EXPECT_EQ(river[4], "Straight|108|9.99%|10.01:1");
  EXPECT_EQ(river[5], "Flush|332|30.71%|3.26:1");
  EXPECT_EQ(river[6], "StFlush|46|4.26%|23.50:1");
}

TEST(DrawingOddsTest, RowColours) {
  const AnalysisState state = stateOf({"Ah", "Kh", "--", "Qh", "Jh", "2c"});
  RecordingHost host;
  reportDrawingOdds(countDrawingOdds(Street::Turn, state), "TURN", host);
  const auto rows = host.rows();
  // The header is black on kStandardShade; type rows are black on white.
  EXPECT_EQ(rows[0].textColour, common::kBlack);
  EXPECT_EQ(rows[0].backColour, kStandardShade);
  EXPECT_EQ(rows[1].textColour, common::kBlack);
  EXPECT_EQ(rows[1].backColour, common::kWhite);
}

TEST(DrawingOddsTest, PreflopTotals) {
  const AnalysisState state = stateOf({"Ah", "Kh"});
  // With 50 live cards these are 50 choose 3, 4 and 5.
  const std::uint64_t expected[] = {19600, 230300, 2118760};
  const Street streets[] = {Street::Flop, Street::Turn, Street::River};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(sectionRuns(streets[i], state));
    EXPECT_EQ(countDrawingOdds(streets[i], state).total, expected[i]);
  }
}

TEST(DrawingOddsTest, WhichSectionsRun) {
  struct Case {
    std::vector<std::string> tokens;
    bool flop, turn, river;
  };
  const Case cases[] = {
      {{"Ah", "Kh"}, true, true, true},
      {{"Ah", "Kh", "--", "Qh"}, false, true, true},
      {{"Ah", "Kh", "--", "Qh", "Jh", "2c"}, false, true, true},
      {{"Ah", "Kh", "--", "Qh", "Jh", "2c", "3d"}, false, false, true},
      {{"Ah", "Kh", "--", "Qh", "Jh", "2c", "3d", "4s"}, false, false, false},
      {{}, false, false, false},  // no player: the FLOP section is left out too
      {{"--", "Qh", "Jh", "2c"}, false, false, false},
  };
  for (const auto& c : cases) {
    const AnalysisState state = stateOf(c.tokens);
    // The token count identifies the failing case.
    EXPECT_EQ(sectionRuns(Street::Flop, state), c.flop) << c.tokens.size();
    EXPECT_EQ(sectionRuns(Street::Turn, state), c.turn) << c.tokens.size();
    EXPECT_EQ(sectionRuns(Street::River, state), c.river) << c.tokens.size();
  }
}

TEST(DrawingOddsTest, TypeReachedByEveryRunGetsNoLine) {
  RunCounts counts{.total = 47};
  // OnePair, at 47 of 47, is dropped. Flush shows 2/47 = 4.26% and odds of 47/2 = 23.50.
  counts.byType[cards::kOnePair] = 47;
  counts.byType[cards::kFlush] = 2;
  RecordingHost host;
  reportDrawingOdds(counts, "TURN", host);
  const auto rows = host.rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(columns(rows[1]), "Flush|2|4.26%|23.50:1");

  // Never better than the board: the header alone.
  RecordingHost header;
  reportDrawingOdds(RunCounts{.total = 1081}, "RIVER", header);
  EXPECT_EQ(header.rows().size(), 1u);
}

TEST(DrawingOddsTest, OddsReadAsOneInX) {
  RunCounts counts{.total = 100};
  counts.byType[cards::kTrips] = 25;
  RecordingHost host;
  reportDrawingOdds(counts, "FLOP", host);
  // 25 of 100 gives 25.00%, and 100/25 = 4.00 reads as one in four.
  EXPECT_EQ(columns(host.rows()[1]), "Trips|25|25.00%|4.00:1");
}

// Positions drawn at random (fixed seed): one player's two hole cards, a board of the given
// size, a few dead cards and other players' hole cards.
struct Position {
  CardMask hole, board, excluded;
};
// Hole and board take the first shuffled cards, so they never overlap. excluded holds both plus 0
// to 6 further cards.
Position randomPosition(std::mt19937& random, int boardSize) {
  std::array<std::uint8_t, cards::kDeckSize> deck{};
  for (int i = 0; i < cards::kDeckSize; ++i) deck[i] = static_cast<std::uint8_t>(i);
  std::shuffle(deck.begin(), deck.end(), random);
  Position p;
  int at = 0;
  for (int i = 0; i < 2; ++i) p.hole = p.hole.add(cards::Card{deck[at++]});
  for (int i = 0; i < boardSize; ++i) p.board = p.board.add(cards::Card{deck[at++]});
  p.excluded = p.hole | p.board;
  const int others = static_cast<int>(random() % 7);
  for (int i = 0; i < others; ++i) p.excluded = p.excluded.add(cards::Card{deck[at++]});
  return p;
}

// A permutation of the four suits, applied to whole masks; never the identity.
struct SuitRelabelling {
  std::array<int, cards::kSuitCount> to{};
  // Moves each suit's rank row to the 16-bit slot of its image suit, the layout fromBits reads.
  CardMask operator()(CardMask mask) const {
    std::uint64_t bits = 0;
    for (int suit = 0; suit < cards::kSuitCount; ++suit)
      bits |= std::uint64_t{mask.suitRanks(suit)} << (16 * to[suit]);
    return CardMask::fromBits(bits);
  }
};
SuitRelabelling randomRelabelling(std::mt19937& random) {
  SuitRelabelling relabel;
  const std::array<int, cards::kSuitCount> identity{0, 1, 2, 3};
  // Redraws until the shuffle moves at least one suit.
  do {
    relabel.to = identity;
    std::shuffle(relabel.to.begin(), relabel.to.end(), random);
  } while (relabel.to == identity);
  return relabel;
}

void compareWithPlainEnumeration(int boardSize, int positions, unsigned seed) {
  std::mt19937 random(seed);
  for (int i = 0; i < positions; ++i) {
    const Position p = randomPosition(random, boardSize);
    // Runs grow until board and run reach five cards: a three-card board checks 1 and 2, a bare
    // board 1 to 5.
    for (int runCards = 1; boardSize + runCards <= 5; ++runCards) {
      ASSERT_EQ(countImprovingRuns(p.hole, p.board, p.excluded, runCards),
                plainCounts(p.hole, p.board, p.excluded, runCards))
          << "hole " << p.hole.text() << " board " << p.board.text() << " excluded "
          << p.excluded.text() << " runCards " << runCards << " (seed " << seed << ")";
      // The suits play no part of their own: relabelled, the position counts the same.
      const SuitRelabelling relabel = randomRelabelling(random);
      // The relabelling draws from the same generator, so every later position depends on it too.
      ASSERT_EQ(
          countImprovingRuns(relabel(p.hole), relabel(p.board), relabel(p.excluded), runCards),
          countImprovingRuns(p.hole, p.board, p.excluded, runCards))
          << "hole " << p.hole.text() << " board " << p.board.text() << " excluded "
          << p.excluded.text() << " runCards " << runCards << " relabelled as "
          << relabel(p.hole).text() << " / " << relabel(p.board).text() << " / "
          << relabel(p.excluded).text() << " (seed " << seed << ")";
    }
  }
}

// Fewer positions for one-card boards, since each of them enumerates runs of up to four cards.
TEST(DrawingOddsTest, MatchesPlainEnumerationOnRandomPositions) {
  compareWithPlainEnumeration(3, 1500, 101);
  compareWithPlainEnumeration(4, 1500, 102);
  compareWithPlainEnumeration(1, 30, 103);
}

// A bare board enumerates runs of up to five cards, hence the separate slow suite.
TEST(DrawingOddsSlow, MatchesPlainEnumerationPreflop) { compareWithPlainEnumeration(0, 40, 104); }

}  // namespace
}  // namespace analysis
