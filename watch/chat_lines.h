// Cutting dealer-chat text into the lines that ParseChatLine takes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace watch {

// A chat text in pieces, as views into it: every line that a "\r\n" ends, in order, each
// keeping its "\r" (the "\n" belongs to no line); then the rest after the last "\r\n",
// unchanged and possibly empty.
struct ChatLines {
  std::vector<std::string_view> complete;
  std::string_view rest;
};

// Cuts `text` at each "\r\n". The first line's "\r" is looked for from index
// `firstSearchFrom` on (the chat reader starts one character into an unfinished line it has
// already offered), every later line's from its own start. Line ends are never normalised: a
// lone "\r" or "\n" stays inside its line.
ChatLines cutChatLines(std::string_view text, std::size_t firstSearchFrom = 0);

}  // namespace watch
