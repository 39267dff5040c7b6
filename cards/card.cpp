/*
 * Turns cards into text and back by position in kRankChars and kSuitChars: the position of a
 * character is its rank or suit index, and the case is normalised first so that lookups are not
 * affected by the C locale.
 */
#include "cards/card.h"

namespace cards {
namespace {

// ASCII case mapping, independent of the C locale.
constexpr char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::optional<Card> parseCard(std::string_view text) {
  if (text.size() < 2) return std::nullopt;
  const auto rank = kRankChars.find(upper(text[0]));
  const auto suit = kSuitChars.find(lower(text[1]));
  if (rank == std::string_view::npos || suit == std::string_view::npos) return std::nullopt;
  // For example "kS" becomes 'K' at position 11 and 's' at position 3, so Card::of(11, 3) gives
  // index 50.
  return Card::of(static_cast<int>(rank), static_cast<int>(suit));
}

std::string cardText(Card card) {
  return {kRankChars[static_cast<std::size_t>(card.rank())],
          kSuitChars[static_cast<std::size_t>(card.suit())]};
}

}  // namespace cards
