// Hand values of the standard rules: type and significant ranks packed in 32 bits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cards {

// Bits 24-27 hold the hand type; bits 16-19, 12-15, 8-11, 4-7 and 0-3 the significant rank
// indexes (0 deuce .. 12 ace) from the most significant on; unused places are 0. Compared as
// unsigned numbers, the better hand is greater and equal values tie.
using HandValue = std::uint32_t;

inline constexpr int kNoPair = 0;
inline constexpr int kOnePair = 1;
inline constexpr int kTwoPair = 2;
inline constexpr int kTrips = 3;
inline constexpr int kStraight = 4;
inline constexpr int kFlush = 5;
inline constexpr int kFullHouse = 6;
inline constexpr int kQuads = 7;
inline constexpr int kStraightFlush = 8;
inline constexpr int kHandTypeCount = 9;

inline constexpr int kTypeShift = 24;

constexpr int handType(HandValue value) { return static_cast<int>(value >> kTypeShift); }

// Packs a value; ranks are rank indexes listed from the most significant on.
constexpr HandValue makeHandValue(int type, int r1 = 0, int r2 = 0, int r3 = 0, int r4 = 0,
                                  int r5 = 0) {
  return static_cast<HandValue>(type) << kTypeShift | static_cast<HandValue>(r1) << 16 |
         static_cast<HandValue>(r2) << 12 | static_cast<HandValue>(r3) << 8 |
         static_cast<HandValue>(r4) << 4 | static_cast<HandValue>(r5);
}

// "NoPair", "OnePair", "TwoPair", "Trips", "Straight", "Flush", "FlHouse", "Quads",
// "StFlush"; empty for a type outside 0..8.
std::string_view handTypeName(int type);

// How many ranks the value text prints for a type: 5 4 3 3 1 5 2 2 1; 0 outside 0..8.
int significantRankCount(int type);

// The type name, a blank and the significant ranks in parentheses, separated by blanks:
// "OnePair (A K Q J)", "Straight (9)", a lone ace-king "NoPair (A K 2 2 2)". A value whose
// type is outside 0..8 gives the empty text.
std::string valueText(HandValue value);

}  // namespace cards
