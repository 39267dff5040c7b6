/*
 * Unit tests for the socket-free core; no server process is started. Table-driven cases feed the
 * splitter reads cut in different places and compare the lines and pending bytes. Other tests
 * check adviceFor's reply on readable, unreadable and non-hole-card lines, and round-trip every
 * byte value through the log escaping.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/stats-server/server_core.h"

namespace statsserver {
namespace {

// One case holds the reads fed in order, the lines expected from all of them together, and the
// bytes still pending at the end.
struct SplitCase {
  const char* what;
  std::vector<std::string> reads;
  std::vector<std::string> lines;
  std::string pending;
};

TEST(LineSplitter, ReassemblesLinesWhateverTheReads) {
  const std::vector<SplitCase> cases = {
      {"login and a hole-card line in one read",
       {"BAWLU yfh\r\n\r\nDealer: Hole Cards: Ah Kd\r\n"},
       {"BAWLU yfh", "", "Dealer: Hole Cards: Ah Kd"},
       ""},
      {"a line over three reads",
       {"Dealer: Hole Ca", "rds: Ah K", "d\r\n"},
       {"Dealer: Hole Cards: Ah Kd"},
       ""},
      {"CR and LF in different reads", {"abc\r", "\ndef"}, {"abc"}, "def"},
      {"a bare LF ends a line too; only one CR is taken", {"a\nb\r\r\n"}, {"a", "b\r"}, ""},
      {"a CR inside a line stays", {"a\rb\n"}, {"a\rb"}, ""},
      {"nothing complete yet", {"Dealer: ", "Ann "}, {}, "Dealer: Ann "},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh splitter, so pending bytes never carry from one case into the next.
    LineSplitter splitter;
    std::vector<std::string> lines;
    for (const std::string& read : c.reads) {
      for (std::string& line : splitter.Add(read)) lines.push_back(std::move(line));
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(splitter.Pending(), c.pending);
  }
}

TEST(LineSplitter, HandsOnAnOverlongLineInPiecesOfTheLimit) {
  LineSplitter splitter(4);
  // With a limit of 4, ten bytes give two full pieces and leave "ij" pending. The next read's "k"
  // completes "ijk", its "\r\n" is dropped, and "xy" stays pending.
  EXPECT_EQ(splitter.Add("abcdefghij"), (std::vector<std::string>{"abcd", "efgh"}));
  EXPECT_EQ(splitter.Pending(), "ij");
  EXPECT_EQ(splitter.Add("k\r\nxy"), (std::vector<std::string>{"ijk"}));
  EXPECT_EQ(splitter.Pending(), "xy");
}

TEST(Advice, NamesTheHandItsGroupAndASuggestion) {
  // The names and groups are what the analysis code returns for these cards. adviceFor adds only
  // the wording around them and the suggestion for the group.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Dealer: Hole Cards: Ah Kd", "Advice: AK, group 2: raise.\r\n"},
      {"Dealer: Hole Cards: Kh Ah", "Advice: AKs, group 1: raise.\r\n"},
      {"Dealer: Hole Cards: 9c 9d", "Advice: 99, group 3: call.\r\n"},
      {"Dealer: Hole Cards: 8s 7s", "Advice: 87s, group 5: call.\r\n"},
      {"Dealer: Hole Cards: 2h 2c", "Advice: 22, group 7: call only from late position.\r\n"},
      {"Dealer: Hole Cards: 7c 2d", "Advice: 72, no group: fold.\r\n"},
      {"Dealer: Hole Cards: Ah Ah", "Advice: unreadable hole cards \"Ah Ah\".\r\n"},
      {"Dealer: Hole Cards: Xx 2d", "Advice: unreadable hole cards \"Xx 2d\".\r\n"},
      {"Dealer: Hole Cards: Ah Kd Qc", "Advice: unreadable hole cards \"Ah Kd Qc\".\r\n"},
      {"Dealer: Hole Cards: Ah\tKd", "Advice: unreadable hole cards \"Ah\\tKd\".\r\n"},
  };
  for (const auto& [line, advice] : cases) {
    EXPECT_EQ(adviceFor(line), advice) << line;
  }
  // None of these is a hole-card line, so none gets a reply. The prefix ends in a blank and must
  // start the line, so "Dealer: Hole Cards:" and the line with a leading blank both miss.
  for (const char* chat : {"Dealer: Ann calls [$2]", "", "Dealer: Hole Cards:", "BAWLU yfh",
                           " Dealer: Hole Cards: Ah Kd"}) {
    EXPECT_EQ(adviceFor(chat), std::nullopt) << chat;
  }
}

TEST(LogEscape, KeepsEveryByteOnOneLineAndReadsBack) {
  std::string everyByte;
  // All 256 byte values, including NUL, CR, LF and the high bytes.
  for (int byte = 0; byte < 256; ++byte) everyByte += static_cast<char>(byte);
  const std::string escaped = escapeForLog(everyByte);
  EXPECT_EQ(escaped.find('\n'), std::string::npos);
  EXPECT_EQ(escaped.find('\r'), std::string::npos);
  EXPECT_EQ(unescapeLog(escaped), everyByte);
  EXPECT_EQ(escapeForLog("BAWLU yfh\r\n\\"), "BAWLU yfh\\r\\n\\\\");
  EXPECT_EQ(escapeForLog(std::string("\0\xe9", 2)), "\\x00\\xe9");
  // Each of these is invalid: a lone backslash, an unknown escape letter, \x with only one digit,
  // and a non-hex digit.
  for (const char* bad : {"\\", "\\q", "\\x4", "\\xg0"}) {
    EXPECT_EQ(unescapeLog(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace statsserver
