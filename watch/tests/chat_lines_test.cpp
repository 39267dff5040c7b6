#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "watch/chat_lines.h"
#include "watch/tests/visible_text.h"

namespace watch {
namespace {

using namespace std::string_view_literals;

struct CutCase {
  std::string_view text;
  std::size_t firstSearchFrom;
  std::vector<std::string_view> complete;
  std::string_view rest;
};

TEST(ChatLinesTest, CutsAtEachCrLfKeepingTheCarriageReturn) {
  const CutCase cases[] = {
      {"A\r\nB\r\n", 0, {"A\r", "B\r"}, ""},
      {"Dealer: Game #1 starts.\r\nDealer: Ann calls [$2]",
       0,
       {"Dealer: Game #1 starts.\r"},
       "Dealer: Ann calls [$2]"},
      {"", 0, {}, ""},
      {"\r\n\r\n", 0, {"\r", "\r"}, ""},
      // A lone "\r" or "\n" is part of its line, never a line end of its own.
      {"\r\r\n\n", 0, {"\r\r"}, "\n"},
      {"A\rB\nC", 0, {}, "A\rB\nC"},
      {"A\r", 0, {}, "A\r"},
      {"A\0B\r\nC\0"sv, 0, {"A\0B\r"sv}, "C\0"sv},
      // Searching from 1: a "\r\n" at the very start does not end the first line.
      {"\r\nA\r\n", 1, {"\r\nA\r"}, ""},
      {"\nDealer: Bob folds.\r\n", 1, {"\nDealer: Bob folds.\r"}, ""},
      {"A\r\nB\r\n", 1, {"A\r", "B\r"}, ""},
      {"A", 5, {}, "A"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE("text \"" + visible(c.text) + "\" from " + std::to_string(c.firstSearchFrom));
    const ChatLines lines = cutChatLines(c.text, c.firstSearchFrom);
    EXPECT_EQ(lines.complete, c.complete);
    EXPECT_EQ(lines.rest, c.rest);
    // Nothing is lost or added: the lines with their "\n" back, then the rest, are the text.
    std::string joined;
    for (std::string_view line : lines.complete) (joined += line) += '\n';
    joined += lines.rest;
    EXPECT_EQ(joined, c.text);
  }
}

}  // namespace
}  // namespace watch
