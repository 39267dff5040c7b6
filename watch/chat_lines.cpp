/*
 * Splits chat text into lines ended by "\r\n", plus the trailing rest, all as views into the
 * caller's text.
 */
#include "watch/chat_lines.h"

namespace watch {

ChatLines cutChatLines(std::string_view text, std::size_t firstSearchFrom) {
  ChatLines lines;
  std::size_t lineStart = 0;
  std::size_t searchFrom = firstSearchFrom;
  while (searchFrom < text.size()) {
    const std::size_t end = text.find("\r\n", searchFrom);
    if (end == std::string_view::npos) break;
    // end + 1 - lineStart keeps the "\r": for "ab\r\ncd", end is 2, giving "ab\r" and the rest
    // "cd".
    lines.complete.push_back(text.substr(lineStart, end + 1 - lineStart));
    lineStart = end + 2;
    searchFrom = lineStart;
  }
  lines.rest = text.substr(lineStart);
  return lines;
}

}  // namespace watch
