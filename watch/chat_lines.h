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
// `firstSearchFrom` on (the chat reader skips the part of an unfinished line that it has
// already searched), every later line's from its own start. Line ends are never normalised:
// a lone "\r" or "\n" stays inside its line.
ChatLines cutChatLines(std::string_view text, std::size_t firstSearchFrom = 0);

// One line as the chat reader hands it out while the chat grows.
struct ChatLine {
  // At most the reader's longest line; a complete line keeps its "\r".
  std::string_view text;
  // Ended by a "\r\n"; otherwise the unfinished rest of the text read so far.
  bool complete = true;
  // The same line as the unfinished rest handed out just before, now longer or complete:
  // its effect replaces the rest's.
  bool revision = false;
};

}  // namespace watch
