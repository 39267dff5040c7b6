#include "watch/hand_tracker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/table_sink.h"
#include "platform/debug_output.h"
#include "watch/chat_lines.h"
#include "watch/chat_parser.h"
#include "watch/chat_reader.h"
#include "watch/hand_state.h"
#include "watch/tests/visible_text.h"

namespace watch {
namespace {

using namespace std::chrono_literals;

constexpr ChatParseOptions kNoPause{.pauseOnNewGame = false};

class CountingTable : public common::TableSink {
 public:
  void PostPlacement(common::CanvasCard, int) override { ++placements; }
  void RequestRepaint() override { ++repaints; }
  int placements = 0;
  int repaints = 0;
};

// The hand after a chat text and the placements it asked for.
struct Outcome {
  HandValues hand;
  int placements = 0;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << outcome.hand << ", " << outcome.placements << " placements";
}

// chat-replay's way over a whole text: every complete line, then the rest unless it is empty.
Outcome replayed(std::string_view text) {
  HandState state;
  CountingTable table;
  const ChatLines lines = cutChatLines(text);
  for (std::string_view line : lines.complete) ParseChatLine(line, state, table, kNoPause);
  if (!lines.rest.empty()) ParseChatLine(lines.rest, state, table, kNoPause);
  return {state.Load(), table.placements};
}

// The program's way: the chat reader and the hand tracker, one read per text given.
class Reader {
 public:
  Reader() : m_tracker(m_state, m_table, kNoPause) {
    m_outputs.line = [this](const ChatLine& line) { m_tracker.Take(line); };
  }
  Outcome Read(std::string_view text) {
    m_poller.PollText(text.size(), text, m_outputs);
    return {m_state.Load(), m_table.placements};
  }

 private:
  HandState m_state;
  CountingTable m_table;
  HandTracker m_tracker;
  ChatPoller m_poller;
  ChatReaderOutputs m_outputs;
};

class HandTrackerTest : public ::testing::Test {
 protected:
  std::vector<std::string> debugLines;
  platform::DebugCapture capture{[this](std::string_view line) { debugLines.emplace_back(line); }};
};

// A missing small blind after a recognised line, new games alone and after blinds on one
// line, unrecognised lines, an empty line, a lone "\r" inside a line and one at a line's end,
// and a missing small blind as the last, unfinished line.
const std::string kChat =
    "Dealer: Blinds (5/10)\r\n"
    "Dealer: Game #1 starts.\r\n"
    "Dealer: Ann posts small blind [$5]\r\n"
    "Dealer: There is no Small Blind in this hand\r\n"
    "Dealer: Bob posts big blind [$10]\r\n"
    "Dealer: Eve checks.\r\n"
    "\r\n"
    "Dealer: Cy raises [$30]\rDealer: Eve folds.\r\n"
    "Dealer: Blinds (1/2) Dealer: Game #2 starts.\r\n"
    "Dealer: Dan calls [$2]\r\r\n"
    "Dealer: ** Dealing Flop ** [ Ah, 7c, 2d ]\r\n"
    "Dealer: There is no Small Blind in this hand";

TEST_F(HandTrackerTest, EverySplitIntoTwoReadsGivesTheHandOfTheWholeText) {
  for (std::size_t split = 0; split <= kChat.size(); ++split) {
    const std::string first = kChat.substr(0, split);
    SCOPED_TRACE("first read \"" + visible(first) + "\"");
    Reader reader;
    ASSERT_EQ(reader.Read(first), replayed(first));
    ASSERT_EQ(reader.Read(kChat), replayed(kChat));
  }
}

TEST_F(HandTrackerTest, ReadingByteByByteGivesTheHandOfEveryPrefix) {
  Reader reader;
  for (std::size_t length = 1; length <= kChat.size(); ++length) {
    const std::string text = kChat.substr(0, length);
    SCOPED_TRACE("text \"" + visible(text) + "\"");
    ASSERT_EQ(reader.Read(text), replayed(text));
  }
}

// The simulated client writes each line without its line end; the "\r\n" arrives with the
// next line.
std::vector<std::string> writtenAsTheClientDoes(std::string_view chat) {
  std::vector<std::string> texts;
  const ChatLines lines = cutChatLines(chat);
  std::string text;
  for (std::string_view line : lines.complete) {
    text += line.substr(0, line.size() - 1);
    texts.push_back(text);
    text += "\r\n";
  }
  text += lines.rest;
  texts.push_back(text);
  return texts;
}

TEST_F(HandTrackerTest, LinesWrittenAsTheClientDoesGiveTheHandOfEachText) {
  Reader reader;
  for (const std::string& text : writtenAsTheClientDoes(kChat)) {
    SCOPED_TRACE("text \"" + visible(text) + "\"");
    ASSERT_EQ(reader.Read(text), replayed(text));
  }
}

// The saved worked chat, written line by line: at every step the same hand as chat-replay
// gives on the text read so far (the reader's text ends at the chat's first NUL byte). The
// missing-small-blind line is recognised only while it is the last, unfinished line: once
// its "\r\n" has come, the complete line (with its "\r") is not, and the pot is back to 59.50.
TEST_F(HandTrackerTest, TheWorkedChatReadLineByLineGivesChatReplaysHand) {
  std::ifstream file(FOLDWATCH_WORKED_CHAT, std::ios::binary);
  ASSERT_TRUE(file) << "cannot read " << FOLDWATCH_WORKED_CHAT;
  const std::string chat{std::istreambuf_iterator<char>(file), {}};
  Reader reader;
  bool turnSeen = false;
  for (const std::string& text : writtenAsTheClientDoes(chat)) {
    const std::string_view read(text.c_str());
    SCOPED_TRACE("text \"" + visible(read) + "\"");
    const Outcome outcome = reader.Read(text);
    ASSERT_EQ(outcome, replayed(read));
    if (read.ends_with("Dealer: ** Dealing Turn ** [ Kd ]")) {
      turnSeen = true;
      EXPECT_EQ(outcome.hand.pot, 59.50);
    }
  }
  EXPECT_TRUE(turnSeen);
}

// Blinds 5/10, a new game that arrives unfinished, the missing small blind, the big blind.
TEST_F(HandTrackerTest, AMissingSmallBlindAfterAnUnfinishedNewGame) {
  struct Step {
    std::string added;
    double pot;
    double potAfterRake;
  };
  const Step steps[] = {
      {"Dealer: Blinds (5/10)\r\nDealer: Game #1 starts.", 15, 15},
      {"\r\nDealer: There is no Small Blind in this hand", 10, 10},
      // Complete now, with its "\r": the parser does not recognise that line.
      {"\r\nDealer: Bob posts big blind [$10]", 25, 24},
  };
  Reader reader;
  HandState shown;
  std::string text;
  for (const Step& step : steps) {
    text += step.added;
    SCOPED_TRACE("text \"" + visible(text) + "\"");
    const Outcome outcome = reader.Read(text);
    EXPECT_EQ(outcome, replayed(text));
    EXPECT_EQ(outcome.hand.pot, step.pot);
    shown.Store(outcome.hand);
    EXPECT_EQ(PotAfterRake(shown), step.potAfterRake);
  }
}

// A new game pauses, empties the table and says so once per line, whichever form of the line
// first holds it; repaints follow the pot as it was shown.
TEST_F(HandTrackerTest, SideEffectsHappenOncePerLine) {
  struct Step {
    ChatLine line;
    int placements;
    int repaints;
    double pot;
  };
  const Step steps[] = {
      {{"Dealer: Blinds (5/10)", true, false}, 0, 0, 0},
      // Not yet a new game: its pattern wants one character after "starts".
      {{"Dealer: Game #1 starts", false, false}, 0, 0, 0},
      {{"Dealer: Game #1 starts.", false, true}, 7, 1, 15},
      {{"Dealer: Game #1 starts. Good luck", false, true}, 0, 0, 15},
      {{"Dealer: Game #1 starts. Good luck\r", true, true}, 0, 0, 15},
      {{"Dealer: There is no Small Blind in this hand", false, false}, 0, 1, 10},
      {{"Dealer: There is no Small Blind in this hand\r", true, true}, 0, 1, 15},
      {{"Dealer: Game #2 starts.", false, false}, 7, 0, 15},
      {{"Dealer: Game #2 starts.\r", true, true}, 0, 0, 15},
  };
  HandState state;
  CountingTable table;
  HandTracker tracker(state, table);  // with the program's 500 ms pause
  int newGames = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(visible(step.line.text) + (step.line.revision ? " (revised)" : ""));
    table = CountingTable{};
    const auto start = std::chrono::steady_clock::now();
    tracker.Take(step.line);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(table.placements, step.placements);
    EXPECT_EQ(table.repaints, step.repaints);
    EXPECT_EQ(state.pot.load(), step.pot);
    if (step.placements > 0) {
      ++newGames;
      EXPECT_GE(took, 500ms);
    } else {
      EXPECT_LT(took, 250ms);
    }
  }
  EXPECT_EQ(debugLines, std::vector<std::string>(newGames, "New Game!!\r\n"));
}

}  // namespace
}  // namespace watch
