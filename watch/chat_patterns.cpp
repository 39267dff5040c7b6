/*
 * Wraps Boost.Regex compiling and searching so that any thrown exception becomes an empty pattern
 * or no match.
 */
#include "watch/chat_patterns.h"

#include <exception>

namespace watch {

std::optional<boost::regex> CompileChatPattern(const char* pattern) {
  try {
    return boost::regex(pattern);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool SearchChatLine(std::string_view line, const std::optional<boost::regex>& pattern,
                    ChatMatch& match) {
  // A pattern that failed to compile never matches.
  if (!pattern) return false;
  try {
    return boost::regex_search(line.begin(), line.end(), match, *pattern);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace watch
