/*
 * Tests the argument grammar of parseArguments and the rows that getTopHands writes through a
 * RecordingHost, which records each result row and each nuts alert in order. The helpers put a
 * program name in front of the tokens and run against the current latest request stamp, so a run
 * is only superseded when a test raises that stamp. Expected rows are compared as joined columns,
 * with their shades, and out-of-range card counts are also checked by the text they write to
 * standard error. SupersededRunStopsAtEveryCheckpoint writes the global common::latestRequestStamp
 * and leaves it at 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/report_shades.h"
#include "analysis/tests/recording_host.h"
#include "analysis/top_hands.h"
#include "common/request_stamp.h"

namespace analysis {
namespace {

using testing::columns;
using testing::RecordingHost;

// Puts "foldwatch" in argv[0] because parseArguments never reads that slot; without it the first
// token would be skipped, as the parseArguments({"Ah"}) check below shows.
std::vector<std::string> args(std::initializer_list<const char*> tokens) {
  std::vector<std::string> out{"foldwatch"};
  for (const char* token : tokens) out.emplace_back(token);
  return out;
}

// Passing the stamp that is latest now means isSuperseded is false for this run unless the host
// raises the global during the run. Only the result rows are returned; nuts alerts stay in
// host.events.
std::vector<common::ResultRow> run(std::initializer_list<const char*> tokens, RecordingHost& host) {
  getTopHands(args(tokens), common::latestRequestStamp.load(), host);
  return host.rows();
}

// Index of the first row whose column 0 is `text`, or -1.
int rowIndex(const std::vector<common::ResultRow>& rows, const std::string& text) {
  // Linear scan that returns the first match, so titles are expected to appear once.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].column0 == text) return static_cast<int>(i);
  return -1;
}

// Hole texts come out in card-mask order, not input order ("Ah Kd" reads "Kd Ah"). A third hole
// card starts a second player. Without a usable "-n" value, cardsPerHand is 2 plus the board
// count: three board cards give 5 and one gives 3. "-n" takes a leading space, a sign and trailing
// junk (" +4xyz" is 4), but "abc" counts as 0, which falls back to the default. Any bad card or
// unknown dash token stops the reading, and the tokens read before it are kept.
TEST(ArgumentsTest, Grammar) {
  struct Case {
    std::vector<std::string> tokens;
    int players, boardCount, cardsPerHand;
    const char* hole1;
    const char* board;
    const char* dead;
  };
  // Fields in order: tokens, players, boardCount, cardsPerHand, then the texts of player 1, the
  // board and the dead cards. "-d As -d as" shows a dead card held once in a mask, while "Qs Qs"
  // on the board still counts twice.
  const Case cases[] = {
      {{}, 0, 0, 2, "", "", ""},
      {{"Ah", "Kd"}, 1, 0, 2, "Kd Ah", "", ""},
      {{"Ah", "Kd", "Qs"}, 2, 0, 2, "Kd Ah", "", ""},
      {{"Ah", "Kd", "--", "Qs", "Jh", "Tc"}, 1, 3, 5, "Kd Ah", "Qs Tc Jh", ""},
      {{"Ahx", "kD", "--", "qs"}, 1, 1, 3, "Kd Ah", "Qs", ""},  // two characters, any case
      {{"-x", "Ah", "Kd"}, 0, 0, 2, "", "", ""},
      {{"Ah", "10h", "Kd"}, 1, 0, 2, "Ah", "", ""},  // a bad card ends the reading
      {{"Ah", "Kd", "-", "Qs"}, 1, 0, 2, "Kd Ah", "", ""},
      {{"-n", "1"}, 0, 0, 1, "", "", ""},
      {{"-n", " +4xyz", "Ah"}, 1, 0, 4, "Ah", "", ""},
      {{"-n", "abc", "--", "Ah"}, 0, 1, 3, "", "Ah", ""},  // no digits: 0, then board + 2
      {{"-n", "-3"}, 0, 0, -3, "", "", ""},
      {{"Ah", "-n"}, 1, 0, 2, "Ah", "", ""},  // option without operand
      {{"-d", "As", "-d", "as", "Kd"}, 1, 0, 2, "Kd", "", "As"},
      {{"-d", "1s", "Kd"}, 0, 0, 2, "", "", ""},
      {{"Ah", "Kd", "--", "Qs", "-d", "2c", "Jh"}, 1, 2, 4, "Kd Ah", "Qs Jh", "2c"},
      {{"--", "Qs", "Qs"}, 0, 2, 4, "", "Qs", ""},  // a repeated card counts twice
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv{"prog"};
    argv.insert(argv.end(), c.tokens.begin(), c.tokens.end());
    const AnalysisState state = parseArguments(argv);
    std::string context;
    // Lists the tokens, quoted, so a failing expectation names the case it came from.
    for (const auto& t : c.tokens) context += "'" + t + "' ";
    EXPECT_EQ(state.playerCount, c.players) << context;
    EXPECT_EQ(state.boardCount, c.boardCount) << context;
    EXPECT_EQ(state.cardsPerHand, c.cardsPerHand) << context;
    EXPECT_EQ(state.playerCards[0].text(), c.hole1) << context;
    EXPECT_EQ(state.boardCards.text(), c.board) << context;
    EXPECT_EQ(state.deadCards.text(), c.dead) << context;
  }
  // argv[0] is never read; an empty list parses like no tokens.
  EXPECT_EQ(parseArguments({"Ah"}).playerCount, 0);
  // An empty vector has no argv[0] either, and it gives the defaults.
  EXPECT_EQ(parseArguments({}).cardsPerHand, 2);
}

// Fifty alternating cards would make 25 players. Hole cards past kMaxPlayers players are dropped,
// but reading goes on, so the "--" and the board card after them still count.
TEST(ArgumentsTest, HoleCardsBeyondTwentyTwoPlayersAreIgnored) {
  std::vector<std::string> argv{"prog"};
  for (int i = 0; i < 50; ++i) argv.push_back(i % 2 ? "Kd" : "Ah");
  argv.insert(argv.end(), {"--", "2c"});
  const AnalysisState state = parseArguments(argv);
  EXPECT_EQ(state.playerCount, kMaxPlayers);
  EXPECT_EQ(state.boardCount, 1);
  EXPECT_EQ(state.playerCards[kMaxPlayers - 1].text(), "Kd Ah");
}

// 1226 is the 1225 two-card holdings of the 50 unseen cards, plus the player's own entry. Nothing
// beats aces, so the rank is 1 and the alert must come before the first row. The player rows use
// the standard shade, the best-hand row its own shade, and with no board all three street sections
// appear.
TEST(TopHandsTest, PocketAcesPreflop) {
  RecordingHost host;
  const auto rows = run({"Ah", "As"}, host);
  ASSERT_GE(rows.size(), 3u);
  ASSERT_TRUE(host.events[0].nuts) << "the alert sounds before the player's lines";
  EXPECT_EQ(host.nutsCalls(), 1);
  EXPECT_EQ(columns(rows[0]), "Your hand is ranked 1/1226|AA|1st|SM group: 1");
  EXPECT_EQ(columns(rows[1]), "Your hand: OnePair (A)|As Ah||1st");
  EXPECT_EQ(columns(rows[2]), "Best hand: OnePair (A)|As Ah||1st");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(rows[i].textColour, common::kBlack);
    EXPECT_EQ(rows[i].backColour, kStandardShade);
  }
  EXPECT_EQ(rows[2].backColour, kBestHandShade);
  // All three sections preflop, then the top hands.
  EXPECT_EQ(rows[3].column0, "Chances on the FLOP");
  EXPECT_NE(rowIndex(rows, "Chances on the TURN"), -1);
  EXPECT_NE(rowIndex(rows, "Chances on the RIVER"), -1);
  const int title = rowIndex(rows, "Top Hands");
  ASSERT_NE(title, -1);
  EXPECT_EQ(rows[title].textColour, common::kWhite);
  EXPECT_EQ(rows[title].backColour, kTitleShade);
}

// An empty list, or a leading "-x", gives no players. The six equal ace pairs print once, but
// positions still count every examined entry, so the kings start at Rank 7.
TEST(TopHandsTest, NoTokensListsTheTopHoldings) {
  for (const auto tokens : {std::initializer_list<const char*>{}, {"-x", "Ah", "As"}}) {
    RecordingHost host;
    const auto rows = run(tokens, host);
    EXPECT_EQ(host.nutsCalls(), 0);
    // No players: no player lines and no drawing odds.
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(columns(rows[0]), "Top Hands|||");
    EXPECT_EQ(columns(rows[1]), "Rank  1|OnePair|Ad Ah|");
    EXPECT_EQ(columns(rows[2]), "Rank  7|OnePair|Kd Kh|");
    EXPECT_EQ(rows[1].backColour, kStandardShade);
  }
}

// With one card per hand there are 52 entries, 4 per rank. Only the first of each value prints, at
// positions 1, 5, …, 49, so 13 rows plus the title make 14.
TEST(TopHandsTest, SingleCardHoldings) {
  RecordingHost host;
  const auto rows = run({"-n", "1"}, host);
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(columns(rows[0]), "Top Hands|||");
  EXPECT_EQ(columns(rows[1]), "Rank  1|NoPair|Ah|");
  EXPECT_EQ(columns(rows[2]), "Rank  5|NoPair|Kh|");
  EXPECT_EQ(columns(rows[13]), "Rank 49|NoPair|2h|");
}

// Twelve cards per holding is out of range, so no holdings are enumerated. The table then holds
// only the player's entry, ranked 1/1, and that entry is also the whole top-hands list.
TEST(TopHandsTest, IllegalCardCount) {
  RecordingHost host;
  ::testing::internal::CaptureStderr();
  const auto rows = run({"-n", "12", "Ah", "Kd"}, host);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CardEnum - illegal card  count\n");
  // Only the player's own hand is in the table.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(columns(rows[0]), "Your hand is ranked 1/1|AK|1st|SM group: 2");
  EXPECT_EQ(columns(rows.back()), "Rank  1|NoPair|Kd Ah|");
}

// Three board cards make five-card hands, so each holding is two of the 49 unseen cards. Jh Th
// completes the royal flush, and holding texts leave out board cards.
TEST(TopHandsTest, BoardWithoutHoleCards) {
  RecordingHost host;
  const auto rows = run({"--", "Ah", "Kh", "Qh"}, host);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(columns(rows[0]), "Top Hands|||");
  // Royal flush holdings first; no holding uses a board card.
  EXPECT_EQ(columns(rows[1]), "Rank  1|StFlush|Jh Th|");
  for (const auto& row : rows) {
    for (const char* boardCard : {"Ah", "Kh", "Qh"})
      EXPECT_EQ(row.column2.find(boardCard), std::string::npos) << columns(row);
  }
}

// Every other pair beats 22: 12 ranks x 6 combinations = 72 greater entries, so the rank is 73.
// rankOf counts only strictly greater values, so another pair of twos gets the same line.
TEST(TopHandsTest, PairOfTwosSharesItsRank) {
  RecordingHost twos, otherTwos;
  const auto a = run({"2c", "2d"}, twos);
  const auto b = run({"2h", "2s"}, otherTwos);
  // Beaten by every other pair: 12 ranks x 6 combinations; the other twos tie.
  EXPECT_EQ(columns(a[0]), "Your hand is ranked 73/1226|22|73rd|SM group: 7");
  EXPECT_EQ(a[0].column0, b[0].column0);
  EXPECT_EQ(columns(a[1]), "Your hand: OnePair (2)|2c 2d||73rd");
}

// 45 unseen cards give C(45,2) = 990 holdings, plus two player entries, for 992. Each player gets
// three rows, each ending with the same best hand. The flop is already dealt, so the first section
// is TURN. Only player 1 ranks in the top three and sounds the alert.
TEST(TopHandsTest, TwoPlayers) {
  RecordingHost host;
  const auto rows = run({"Ah", "Kd", "7c", "7d", "--", "Qs", "Jh", "Tc"}, host);
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(columns(rows[0]), "Your hand is ranked 1/992|AK|1st|SM group: 2");
  EXPECT_EQ(columns(rows[1]), "Your hand: Straight (A)|Kd Ah||1st");
  EXPECT_EQ(rows[2].column0, "Best hand: Straight (A)");
  EXPECT_EQ(rows[3].column0.rfind("Player 2 is ranked ", 0), 0u) << rows[3].column0;
  EXPECT_EQ(rows[3].column1, "77");
  EXPECT_EQ(rows[4].column0, "Your hand: OnePair (7 Q J T)");
  EXPECT_EQ(rows[5].column0, "Best hand: Straight (A)");
  EXPECT_EQ(rows[6].column0, "Chances on the TURN");
  EXPECT_EQ(host.nutsCalls(), 1);  // player 1 only
}

// Five board cards with three hearts. Once "Ah Kh" prints, the later ace-led flushes are skipped,
// so no two flush rows in a row start with the same rank character.
TEST(TopHandsTest, FlushesLedByTheSameRankShowOnce) {
  RecordingHost host;
  const auto rows = run({"--", "2h", "5h", "9h", "Kc", "3d"}, host);
  const int title = rowIndex(rows, "Top Hands");
  ASSERT_NE(title, -1);
  std::vector<std::string> flushes;
  for (std::size_t i = title + 1; i < rows.size(); ++i)
    if (rows[i].column1 == "Flush") flushes.push_back(rows[i].column2);
  // "Ah Kh" is the best ace-led flush; the other ace-led ones that follow are skipped.
  ASSERT_FALSE(flushes.empty());
  EXPECT_EQ(flushes[0], "Ah Kh");
  for (std::size_t i = 1; i < flushes.size(); ++i)
    EXPECT_NE(flushes[i][0], flushes[i - 1][0]) << flushes[i];
}

// With five board cards dealt, no street is still to come, so no "Chances on the" section is
// written.
TEST(TopHandsTest, RiverHasNoDrawingOdds) {
  RecordingHost host;
  const auto rows = run({"Ah", "Kh", "--", "Qh", "Jh", "2c", "7d", "9s"}, host);
  for (const auto& row : rows) EXPECT_EQ(row.column0.find("Chances on the "), std::string::npos);
}

// The flop board means only the TURN and RIVER sections run. The uninterrupted run at stamp 500
// supplies the row indexes the cases below are measured against.
TEST(TopHandsTest, SupersededRunStopsAtEveryCheckpoint) {
  // A host that raises the newest stamp after its n-th row: the run must stop at its next
  // checkpoint. The rows up to the next checkpoint may still come; none after it.
  struct SupersedingHost : RecordingHost {
    // A row count is never 0 after an add, so a host left at 0 never supersedes.
    std::size_t after = 0;
    void AddResultRow(common::ResultRow row) override {
      RecordingHost::AddResultRow(std::move(row));
      // Raises the newest stamp above the run's 500, so the run's next isSuperseded check returns
      // true.
      if (rows().size() == after) common::latestRequestStamp = 1000;
    }
  };
  RecordingHost whole;
  common::latestRequestStamp = 500;
  getTopHands(args({"Ah", "Kh", "--", "Qh", "Jh", "2c"}), 500, whole);
  const auto all = whole.rows();
  const int turn = rowIndex(all, "Chances on the TURN");
  const int river = rowIndex(all, "Chances on the RIVER");
  const int top = rowIndex(all, "Top Hands");
  ASSERT_TRUE(turn > 0 && river > turn && top > river);

  struct Case {
    std::size_t supersedeAfter;  // rows written when the newer request arrives
    std::size_t rowsKept;
  };
  // After 3 rows the player lines are complete and the check before FLOP stops the run.
  // Superseding inside a section lets that section finish and stops at the next title: TURN keeps
  // everything before RIVER, and RIVER everything before "Top Hands".
  const Case cases[] = {
      {3, 3},  // during the player lines: no odds
      {static_cast<std::size_t>(turn) + 1, static_cast<std::size_t>(river)},  // during TURN
      {static_cast<std::size_t>(river) + 1, static_cast<std::size_t>(top)},   // during RIVER
  };
  for (const auto& c : cases) {
    common::latestRequestStamp = 500;
    SupersedingHost host;
    host.after = c.supersedeAfter;
    getTopHands(args({"Ah", "Kh", "--", "Qh", "Jh", "2c"}), 500, host);
    EXPECT_EQ(host.rows().size(), c.rowsKept) << "superseded after " << c.supersedeAfter;
  }

  // Superseded before it starts: nothing at all; an equal stamp is not newer.
  common::latestRequestStamp = 501;
  RecordingHost none;
  getTopHands(args({"Ah", "Kh"}), 500, none);
  EXPECT_TRUE(none.events.empty());
  common::latestRequestStamp = 500;
  RecordingHost same;
  getTopHands(args({"Ah", "Kh", "--", "Qh", "Jh", "2c"}), 500, same);
  EXPECT_EQ(same.rows().size(), all.size());
  // Puts the global back to 0 for the tests that follow.
  common::latestRequestStamp = 0;
}

// One hole card and an empty board: handText removes the " 2 2 2" filler once.
TEST(TopHandsTest, PlayerHandsAreValuedAsTheCardsTheyHold) {
  RecordingHost host;
  // A lone hole card, and a hole card repeated on the board.
  const auto lone = run({"Ah"}, host);
  EXPECT_EQ(lone[1].column0, "Your hand: NoPair (A 2)");  // "(A 2 2 2 2)" less one " 2 2 2"
  RecordingHost repeated;
  // Ah in the hole and on the board is one bit in the mask, so four distinct cards are valued. The
  // board is not empty, so the text keeps its trailing 2.
  const auto rows = run({"Ah", "Kd", "--", "Ah", "7c", "2s"}, repeated);
  EXPECT_EQ(rows[1].column0, "Your hand: NoPair (A K 7 2 2)");
}

TEST(TopHandsTest, BeyondTheTableLimits) {
  // Three-card holdings with no known cards: 22,100 entries, more than the classic 20,000.
  RecordingHost host;
  // C(52,3) = 22,100 three-card holdings; three aces rank first.
  const auto rows = run({"-n", "3"}, host);
  EXPECT_EQ(columns(rows[1]), "Rank  1|Trips|Ac Ad Ah|");
  // More holdings than every five-card one: not enumerated, as with a count out of range.
  RecordingHost six;
  ::testing::internal::CaptureStderr();
  // C(50,6) = 15,890,700 is above the 2,598,960 limit, so only the player's entry is in the table.
  const auto sixRows = run({"-n", "6", "Ah"}, six);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "CardEnum - illegal card  count\n");
  EXPECT_EQ(sixRows[0].column0, "Your hand is ranked 1/1");
  RecordingHost five;
  ::testing::internal::CaptureStderr();
  // C(52,5) equals the limit exactly, so it is still enumerated, with no error text.
  const auto fiveRows = run({"-n", "5"}, five);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(columns(fiveRows[1]), "Rank  1|StFlush|Ah Kh Qh Jh Th|");

  // 23 players: the 23rd is ignored.
  std::vector<std::string> argv{"prog"};
  // 46 cards make 23 two-card players; the 23rd is dropped.
  const char* deck[] = {"As", "Ks", "Qs", "Js", "Ts", "9s", "8s", "7s", "6s", "5s", "4s", "3s",
                        "2s", "Ac", "Kc", "Qc", "Jc", "Tc", "9c", "8c", "7c", "6c", "5c", "4c",
                        "3c", "2c", "Ad", "Kd", "Qd", "Jd", "Td", "9d", "8d", "7d", "6d", "5d",
                        "4d", "3d", "2d", "Ah", "Kh", "Qh", "Jh", "Th", "9h", "8h"};
  argv.insert(argv.end(), std::begin(deck), std::end(deck));
  RecordingHost many;
  // Stamp 0 is not superseded while latestRequestStamp is 0, as the test above leaves it.
  getTopHands(argv, 0, many);
  int rankLines = 0;
  for (const auto& row : many.rows())
    rankLines += row.column0.find(" is ranked ") != std::string::npos;
  EXPECT_EQ(rankLines, kMaxPlayers);
}

}  // namespace
}  // namespace analysis
