// One playing card of the standard 52-card deck, and its two-character text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cards {

inline constexpr int kRankCount = 13;
inline constexpr int kSuitCount = 4;
inline constexpr int kDeckSize = kRankCount * kSuitCount;

// Rank characters from the deuce (rank index 0) to the ace (12).
inline constexpr std::string_view kRankChars = "23456789TJQKA";
// Suit characters by suit index: 0 hearts, 1 diamonds, 2 clubs, 3 spades.
inline constexpr std::string_view kSuitChars = "hdcs";

inline constexpr int kHearts = 0;
inline constexpr int kDiamonds = 1;
inline constexpr int kClubs = 2;
inline constexpr int kSpades = 3;

// A card by its index: rank index + 13 x suit index, 0 (2h) to 51 (As).
struct Card {
  std::uint8_t index = 0;

  // rank 0..12 (deuce..ace), suit 0..3 (hearts, diamonds, clubs, spades).
  static constexpr Card of(int rank, int suit) {
    return Card{static_cast<std::uint8_t>(rank + kRankCount * suit)};
  }
  constexpr int rank() const { return index % kRankCount; }
  constexpr int suit() const { return index / kRankCount; }

  friend constexpr bool operator==(Card, Card) = default;
};

// Reads a card from the first two characters of `text`: the rank character in either case,
// then the suit character in either case. Characters after the first two are not examined.
// Returns nothing when the text is shorter or either character is not a rank/suit ("10h").
std::optional<Card> parseCard(std::string_view text);

// Two characters: upper-case rank, lower-case suit ("As", "Th").
std::string cardText(Card card);

}  // namespace cards
