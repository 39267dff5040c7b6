/*
 * Text helpers for the report: card text from rank and suit numbers, starting-hand names from
 * two-card text, their group numbers, and ordinal suffixes. StartingHandName orders the two rank
 * characters by rankValue. startingHandGroup scans the eight group texts in order through
 * listHoldsEntry, so the earliest group that holds a name decides its number.
 */
#include "analysis/notation.h"

#include "cards/card.h"

#include <array>

namespace analysis {
namespace {

// The eight groups, each stored as one text of blank-separated entries.
constexpr std::array<std::string_view, 8> kStartingHandGroups = {
    "AA KK QQ JJ AKs",
    "TT AQs AJs KQs AK",
    "99 JTs QJs KJs ATs AQ",
    "T9s KQ 88 QTs 98s J9s AJ KTs",
    "77 87s Q9s T8s KJ QJ JT 76s 97s A9s A8s A7s A6s A5s A4s A3s A2s 65s",
    "66 AT 55 86s KT QT 54s K9s J8s",
    "44 J9 43s 75s T9 33 98 64s 22 K8s K7s K6s K5s K4s K3s K2s T7s Q8s",
    "87 53s A9 Q9 76 42s 32s 96s 85s J8 J7s 65 54 74s K9 T8",
};

// Value of a rank character as the table counts it: A 14, K 13, Q 12, J 11, T 10, a digit
// itself; any other character 0.
int rankValue(char c) {
  // Both letter cases count the same, so "ts jh" is ordered like "Ts Jh".
  switch (c) {
    case 'A':
    case 'a': return 14;
    case 'K':
    case 'k': return 13;
    case 'Q':
    case 'q': return 12;
    case 'J':
    case 'j': return 11;
    case 'T':
    case 't': return 10;
    default: return (c >= '0' && c <= '9') ? c - '0' : 0;
  }
}

// Splits on single blanks and compares whole entries, so "AK" never matches inside "AKs", and "AKs
// " with a trailing blank matches nothing.
bool listHoldsEntry(std::string_view list, std::string_view name) {
  while (!list.empty()) {
    const auto blank = list.find(' ');
    if (list.substr(0, blank) == name) return true;
    // substr with npos has already compared the last entry, so there is nothing left to scan.
    if (blank == std::string_view::npos) break;
    list.remove_prefix(blank + 1);
  }
  return false;
}

}  // namespace

std::string CardText(int rank, int suit) {
  constexpr std::string_view kSuits = "cdhs";
  const char rankChar =
      (rank >= 2 && rank <= 14) ? cards::kRankChars[static_cast<std::size_t>(rank - 2)] : '?';
  const char suitChar = (suit >= 0 && suit <= 3) ? kSuits[suit] : '?';
  return {rankChar, suitChar};
}

std::string StartingHandName(std::string_view text) {
  // Characters 0, 1, 3 and 4 are read, so five is the shortest usable length.
  if (text.size() < 5) return {};
  const char first = text[0];
  const char second = text[3];
  // On equal values the second character leads. For "ts jh", j counts 11 against 10, which gives
  // "jt" with the case kept.
  std::string name = rankValue(first) > rankValue(second) ? std::string{first, second}
                                                          : std::string{second, first};
  // Compares the suit characters byte for byte: "Ah Kh" gives "AKs".
  if (text[1] == text[4]) name += 's';
  return name;
}

int startingHandGroup(std::string_view name) {
  if (name.empty()) return 0;
  // Returns group index + 1, so the first text is group 1 and 0 stays free for "not listed".
  for (std::size_t group = 0; group < kStartingHandGroups.size(); ++group) {
    if (listHoldsEntry(kStartingHandGroups[group], name)) return static_cast<int>(group) + 1;
  }
  return 0;
}

std::string_view ordinalSuffix(int n) {
  // Negating in unsigned avoids overflow for the most negative int; -21 reads as 21 and gives
  // "st".
  const unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  const unsigned lastDigit = magnitude % 10;
  const unsigned lastTwo = magnitude % 100;
  // The teens take "th": 112 has 12 as its last two digits. 1221 ends in 21 and falls through to
  // the switch, giving "st".
  if (lastDigit > 3 || (lastTwo >= 11 && lastTwo <= 19)) return "th";
  switch (lastDigit) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
  }
}

}  // namespace analysis
