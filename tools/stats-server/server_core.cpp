/*
 * Implements the socket-free core declared in the header. LineSplitter turns reads of any size
 * into lines of bounded length. adviceFor checks that a hole-card line has its exact shape and
 * builds one advice line from the starting-hand name and group the analysis code gives.
 * escapeForLog and unescapeLog turn any bytes into one log field and back again. The splitter's
 * pending bytes are the only state kept, so the free functions can be called in any order.
 */
#include "tools/stats-server/server_core.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "analysis/notation.h"
#include "cards/card.h"

namespace statsserver {
namespace {

constexpr std::string_view kHoleCardsPrefix = "Dealer: Hole Cards: ";

// Two characters: a rank from cards::kRankChars and a lower-case suit. "AH" fails on its suit, and
// "10h" fails on its length.
bool isCardText(std::string_view card) {
  return card.size() == 2 && cards::kRankChars.find(card[0]) != std::string_view::npos &&
         std::string_view("cdhs").find(card[1]) != std::string_view::npos;
}

// Group 0 means the hand has no group. Groups 1 and 2 raise, 3 to 5 call, and any other value,
// such as 7 for 22, falls to the late-position advice.
std::string_view suggestionFor(int group) {
  if (group == 0) return "fold";
  if (group <= 2) return "raise";
  if (group <= 5) return "call";
  return "call only from late position";
}

// Returns -1 for anything but a hex digit. Both cases are accepted, though escapeForLog writes
// lower case.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::string> LineSplitter::Add(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    // The line end itself does not count towards the limit.
    const std::size_t room = m_maxLineBytes - m_pending.size();
    // The search looks one byte past room, so a newline right after a line of exactly the limit
    // still ends it. With limit 4, pending "ab" and bytes "cd\n", room is 2 and "cd\n" is
    // searched.
    const std::size_t newline = bytes.substr(0, room + 1).find('\n');
    if (newline == std::string_view::npos) {
      const std::size_t taken = std::min(room, bytes.size());
      m_pending.append(bytes.substr(0, taken));
      bytes.remove_prefix(taken);
      // With limit 4, "abcdefghij" hands on "abcd" and "efgh" and keeps "ij" pending.
      if (m_pending.size() == m_maxLineBytes) lines.push_back(std::exchange(m_pending, {}));
      continue;
    }
    m_pending.append(bytes.substr(0, newline));
    bytes.remove_prefix(newline + 1);
    // The CR is taken from m_pending, not from this read, so a CR that ended the previous read
    // still goes: "abc\r" then "\n" gives "abc".
    if (!m_pending.empty() && m_pending.back() == '\r') m_pending.pop_back();
    lines.push_back(std::exchange(m_pending, {}));
  }
  return lines;
}

std::optional<std::string> adviceFor(std::string_view line) {
  if (line.substr(0, kHoleCardsPrefix.size()) != kHoleCardsPrefix) return std::nullopt;
  const std::string_view cards = line.substr(kHoleCardsPrefix.size());
  // The cards must be exactly "XY ZW": five characters, a blank in the middle, two valid cards,
  // and not the same card text twice.
  const bool readable = cards.size() == 5 && cards[2] == ' ' && isCardText(cards.substr(0, 2)) &&
                        isCardText(cards.substr(3, 2)) && cards.substr(0, 2) != cards.substr(3, 2);
  // The cards are escaped, so a tab or other control byte from the client shows as an escape
  // inside the reply line.
  if (!readable) return "Advice: unreadable hole cards \"" + escapeForLog(cards) + "\".\r\n";
  const std::string name = analysis::StartingHandName(cards);
  const int group = analysis::startingHandGroup(name);
  std::string advice = "Advice: " + name + ", ";
  advice += group == 0 ? std::string("no group") : "group " + std::to_string(group);
  advice += ": ";
  advice += suggestionFor(group);
  advice += ".\r\n";
  return advice;
}

std::string escapeForLog(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': text += "\\\\"; break;
      case '\r': text += "\\r"; break;
      case '\n': text += "\\n"; break;
      case '\t': text += "\\t"; break;
      default:
        // This keeps printable ASCII from the blank to '~'. Since byte is unsigned, bytes from
        // 0x80 up also fail the test and become \xHH.
        if (byte >= 0x20 && byte < 0x7F) {
          text += c;
        } else {
          // Four characters plus the terminator: "\x" and two digits.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02x", byte);
          text += hex;
        }
    }
  }
  return text;
}

std::optional<std::string> unescapeLog(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      bytes += text[i];
      continue;
    }
    // A backslash at the very end has nothing to escape, so it is invalid.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': bytes += '\\'; break;
      case 'r': bytes += '\r'; break;
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case 'x': {
        // Both digits must exist. For "\x4", i is 1 at the x, and i + 2 equals the size 3.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return bytes;
}

}  // namespace statsserver
