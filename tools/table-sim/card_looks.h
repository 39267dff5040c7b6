// The simulated client's card looks. The default look draws the program's own card art, from
// which the built-in scanner templates were cut; the alt look draws other rank glyphs, other
// suit symbols, other colours and rounded corners, with the corner mark at another place, so
// that no built-in template matches it: a client whose cards Foldwatch has to learn. Plain C++.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/rgb_image.h"

namespace tablesim {

enum class CardLook { kDefault, kAlt };

// "default" or "alt"; nothing for any other name.
std::optional<CardLook> cardLookNamed(std::string_view name);
std::string_view cardLookName(CardLook look);

// A place within a card face, from its top-left pixel, rows from the top.
struct FaceOffset {
  int x = 0;
  int y = 0;
  friend bool operator==(const FaceOffset&, const FaceOffset&) = default;
};

// The top-left pixel of the corner strip of a face of `look`: 5 x 24 pixels (the scanner's
// template size) through the corner mark, rank above suit. Default: (5, 4), the strip the
// built-in templates were cut from. Alt: (8, 6), three pixels right of and two below the
// default's: the strip starts at the second column of the alt rank glyph (which begins at
// x 7) and ends on a row where every alt suit symbol reaches its first column, so its
// bottom-left pixel is ink for every card.
FaceOffset cornerStripOffset(CardLook look);

// The alt look's colours, and the palette index each reduces to (watch/image4.h): face cream
// (white, 15), border slate (grey, 8), clubs and spades navy (4), diamonds and hearts crimson
// (dark red, 1). None is the default art's ink (black 0, red 9) or the felt's dark green (2).
inline constexpr std::array<std::uint8_t, 3> kAltFaceColour = {253, 250, 240};
inline constexpr std::array<std::uint8_t, 3> kAltBorderColour = {96, 104, 128};
inline constexpr std::array<std::uint8_t, 3> kAltBlackInk = {24, 36, 140};
inline constexpr std::array<std::uint8_t, 3> kAltRedInk = {170, 10, 50};

// A face pixel of this colour is not drawn: what lies below (the felt, or the card that this
// one overlaps) shows through. The alt look's rounded corners use it; no face uses it for
// anything else.
inline constexpr std::array<std::uint8_t, 3> kSeeThrough = {255, 0, 255};

// The face of rank 2..14 and suit 0..3 (clubs, diamonds, hearts, spades) in `look`, rows from
// the top, art::kCardWidth x art::kCardHeight in both looks. Default: art::cardFace, ten
// printed "10". Alt: bold 7 x 14 rank glyphs at (7, 6), ten printed "T", a 7-pixel-wide suit
// symbol 4 rows below, and the suit symbol at twice the size towards the bottom right, clear
// of the left 20 columns that stay visible under an overlapping card. Out-of-range arguments
// give the look's blank face. Any thread.
platform::RgbImage cardFaceOf(CardLook look, int rank, int suit);

}  // namespace tablesim
