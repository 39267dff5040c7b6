// The card art, drawn from pixel glyphs of our own: the faces that the program's card sheet
// shows and that the simulated poker client draws on its table, and the place of the corner
// strip through which the scanner recognises a card. Plain C++, no toolkit.
#pragma once

#include "platform/rgb_image.h"

namespace art {

inline constexpr int kCardWidth = 40;
inline constexpr int kCardHeight = 54;

// Suits in the table's numbering.
inline constexpr int kClubs = 0;
inline constexpr int kDiamonds = 1;
inline constexpr int kHearts = 2;
inline constexpr int kSpades = 3;

// The 5 x 24 strip of a card face that the scanner's templates are cut from: its top-left
// pixel in the face's own top-down coordinates. The rank character fills its upper part
// and the suit symbol its lower part. The strip lies inside the face's left 20 columns, so
// it stays visible when the next card is drawn 20 pixels to the right over this one.
inline constexpr int kStripWidth = 5;
inline constexpr int kStripHeight = 24;
inline constexpr int kStripLeft = 5;
inline constexpr int kStripTop = 4;

// The colours of the art. Glyph edges are softened with the two greys only, so that a
// reduction to the scanner's 16-colour palette keeps them as its greys.
inline constexpr std::uint8_t kLightGrey = 192;
inline constexpr std::uint8_t kDarkGrey = 128;

// The face of rank 2..14 (ten printed "10") and suit 0..3, kCardWidth x kCardHeight: white,
// a black outline, clubs and spades black, diamonds and hearts red. Out-of-range arguments
// give the blank face.
platform::RgbImage cardFace(int rank, int suit);

// A blank white face with a black outline (the sheet's first and last columns).
platform::RgbImage blankFace();

// The corner strip of a face: kStripWidth x kStripHeight pixels from (kStripLeft, kStripTop).
platform::RgbImage cornerStrip(const platform::RgbImage& face);

// Draws a smooth suit symbol (0..3) of about `size` pixels across, centred on (centreX,
// centreY), blending its edges with what is underneath; parts outside the image are cut off.
void drawSuitSymbol(platform::RgbImage& image, int suit, double centreX, double centreY,
                    double size);

}  // namespace art
