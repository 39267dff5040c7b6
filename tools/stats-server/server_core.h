// The stats server's logic without sockets: lines out of a TCP byte stream, the advice on a
// hole-card line, and the escaping of its log.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace statsserver {

// The login line's text the server expects by default (the client sends it with "\r\n").
inline constexpr const char* kDefaultLogin = "BAWLU yfh";
// The longest line kept whole; a longer one is handed on in pieces of this size.
inline constexpr std::size_t kMaxLineBytes = 64 * 1024;

// Cuts a byte stream into lines, whatever the reads it arrives in.
class LineSplitter {
 public:
  explicit LineSplitter(std::size_t maxLineBytes = kMaxLineBytes) : m_maxLineBytes(maxLineBytes) {}

  // Adds the bytes of one read and returns the lines they complete, in order, each without
  // its "\n" and without one "\r" right before it. A line that reaches maxLineBytes without
  // an end is returned in pieces of that size, so memory stays bounded.
  std::vector<std::string> Add(std::string_view bytes);
  // The bytes of the unfinished line.
  const std::string& Pending() const { return m_pending; }

 private:
  std::size_t m_maxLineBytes;
  std::string m_pending;
};

// The advice line (ending in "\r\n") on a hole-card line such as
// "Dealer: Hole Cards: Ah Kd" (without its line end): the starting-hand name, its group and a
// suggestion, or a refusal when the two cards cannot be read. std::nullopt when the line is
// not a hole-card line (chat).
std::optional<std::string> adviceFor(std::string_view line);

// Bytes as one log field on one line: printable ASCII (blank included) as it is, except the
// backslash, which is doubled; CR, LF and tab as \r, \n and \t; every other byte as \xHH
// (lower-case hex). Such a field may hold blanks, so it comes last in its record.
std::string escapeForLog(std::string_view bytes);

// The bytes of an escaped field; std::nullopt when the text is not a valid escape.
std::optional<std::string> unescapeLog(std::string_view text);

}  // namespace statsserver
