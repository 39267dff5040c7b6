/*
 * Maps each hand type to its name and to how many packed ranks get printed, and renders a
 * HandValue as that name followed by its rank nibbles in parentheses. Types outside 0..8 give
 * empty names, zero counts and empty text.
 */
#include "cards/hand_value.h"

#include <array>

#include "cards/card.h"

namespace cards {
namespace {

constexpr std::array<std::string_view, kHandTypeCount> kTypeNames = {
    "NoPair", "OnePair", "TwoPair", "Trips", "Straight", "Flush", "FlHouse", "Quads", "StFlush"};
constexpr std::array<int, kHandTypeCount> kSignificantRanks = {5, 4, 3, 3, 1, 5, 2, 2, 1};

constexpr bool validType(int type) { return type >= 0 && type < kHandTypeCount; }

}  // namespace

std::string_view handTypeName(int type) {
  return validType(type) ? kTypeNames[static_cast<std::size_t>(type)] : std::string_view{};
}

int significantRankCount(int type) {
  return validType(type) ? kSignificantRanks[static_cast<std::size_t>(type)] : 0;
}

std::string valueText(HandValue value) {
  const int type = handType(value);
  if (!validType(type)) return {};
  std::string out(handTypeName(type));
  out += " (";
  for (int place = 0; place < significantRankCount(type); ++place) {
    if (place > 0) out += ' ';
    // Place 0 reads bits 16-19 and place 4 bits 0-3. For example, a nine-high straight packs rank
    // index 7 in bits 16-19, which prints as '9'.
    const auto rank = (value >> (16 - 4 * place)) & 0xF;
    // A nibble above 12 never comes out of the evaluator; print it as '?' rather than read
    // past the rank characters.
    out += rank < kRankChars.size() ? kRankChars[rank] : '?';
  }
  out += ')';
  return out;
}

}  // namespace cards
