// The regular expressions of the dealer-chat readers: compiling a pattern and searching a line,
// with Boost.Regex's failures taken as "no match". Plain C++, no toolkit.
#pragma once

#include <optional>
#include <string_view>

#include <boost/regex.hpp>

namespace watch {

using ChatMatch = boost::match_results<std::string_view::const_iterator>;

// A pattern that does not compile is left empty and then never matches.
std::optional<boost::regex> CompileChatPattern(const char* pattern);

// The first occurrence of `pattern` anywhere in `line`. Boost gives up on a search that grows
// too complex (long lines that backtrack a lot over ".*") by throwing; that counts as no match.
// Searching one compiled pattern from several threads at once is safe.
bool SearchChatLine(std::string_view line, const std::optional<boost::regex>& pattern,
                    ChatMatch& match);

}  // namespace watch
