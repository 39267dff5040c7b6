#include "resources/card_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string_view>

namespace art {

namespace {

// Glyph pictures: '#' ink, '+' dark grey, '-' light grey, '.' the face left as it is.
// `left` is the column of a glyph's first character counted from the strip's left edge, so
// every glyph shares the strip's frame; the scanner's templates are slices of these.
struct Glyph {
  int left;
  std::span<const std::string_view> rows;
};

// Rank characters: 14 rows from the strip's top row. The ace's slice through the strip is
// fixed by the scanner's reference template (IDB_PARTY_AS), so its middle columns are drawn
// to that pattern; the other characters keep their left halves distinct from each other.
constexpr int kRankRows = 14;

// clang-format off
constexpr std::string_view kTwo[] = {
    ".+######+.",
    "##########",
    "##+....+##",
    "........##",
    ".......+##",
    "......+##+",
    ".....+##+.",
    "....+##+..",
    "...+##+...",
    "..+##+....",
    ".+##+.....",
    "+##+......",
    "##########",
    "##########",
};
constexpr std::string_view kThree[] = {
    ".+######+.",
    "##########",
    "##+....+##",
    ".......+##",
    ".......+##",
    "...+####+.",
    "...#####+.",
    ".......+##",
    "........##",
    "........##",
    "........##",
    "##+....+##",
    "##########",
    ".+######+.",
};
constexpr std::string_view kFour[] = {
    "......##..",
    ".....+##..",
    "....+###..",
    "...+####..",
    "..+##+##..",
    ".+##+.##..",
    "+##+..##..",
    "##+...##..",
    "##########",
    "##########",
    "......##..",
    "......##..",
    "......##..",
    "......##..",
};
constexpr std::string_view kFive[] = {
    "##########",
    "##########",
    "##........",
    "##........",
    "##........",
    "##+####+..",
    "#########+",
    ".......+##",
    "........##",
    "........##",
    "........##",
    "##+....+##",
    "##########",
    ".+######+.",
};
constexpr std::string_view kSix[] = {
    "..+#####+.",
    ".+########",
    "+##+......",
    "##+.......",
    "##........",
    "##+####+..",
    "#########+",
    "###+...+##",
    "##......##",
    "##......##",
    "##......##",
    "+##+..+##+",
    ".########.",
    "..+####+..",
};
constexpr std::string_view kSeven[] = {
    "##########",
    "##########",
    ".......+##",
    "......+##+",
    "......##+.",
    ".....+##..",
    ".....##+..",
    "....+##...",
    "....##+...",
    "...+##....",
    "...##+....",
    "...##.....",
    "...##.....",
    "...##.....",
};
constexpr std::string_view kEight[] = {
    "..+####+..",
    ".########.",
    ".##+..+##.",
    ".##....##.",
    ".##+..+##.",
    "..+####+..",
    ".+######+.",
    "+##+..+##+",
    "##......##",
    "##......##",
    "##......##",
    "+##+..+##+",
    ".########.",
    "..+####+..",
};
constexpr std::string_view kNine[] = {
    "..+####+..",
    ".########.",
    "+##+..+##+",
    "##......##",
    "##......##",
    "##......##",
    "+##+...+##",
    ".#########",
    "..+####+##",
    "........##",
    ".......+##",
    "......+##+",
    "########+.",
    ".#####+...",
};
constexpr std::string_view kTen[] = {
    ".+##...+####+.",
    "+###..+######+",
    "####..##+..+##",
    "..##..##....##",
    "..##..##....##",
    "..##..##....##",
    "..##..##....##",
    "..##..##....##",
    "..##..##....##",
    "..##..##....##",
    "..##..##....##",
    "..##..##+..+##",
    ".####.+######+",
    ".####..+####+.",
};
constexpr std::string_view kJack[] = {
    "....######",
    "....######",
    ".......##.",
    ".......##.",
    ".......##.",
    ".......##.",
    ".......##.",
    ".......##.",
    ".......##.",
    ".......##.",
    "##.....##.",
    "##+...+##.",
    "+#######+.",
    ".+#####+..",
};
constexpr std::string_view kQueen[] = {
    "..+####+..",
    ".########.",
    "+##+..+##+",
    "##......##",
    "##......##",
    "##......##",
    "##......##",
    "##......##",
    "##......##",
    "##..##..##",
    "+##+.##+##",
    ".########.",
    "..+#######",
    ".......+##",
};
constexpr std::string_view kKing[] = {
    "##.....+##",
    "##....+##+",
    "##...+##+.",
    "##..+##+..",
    "##.+##+...",
    "##+##+....",
    "#####.....",
    "######....",
    "##+.##+...",
    "##..+##...",
    "##...+##..",
    "##....##+.",
    "##.....##.",
    "##.....+##",
};
constexpr std::string_view kAce[] = {
    "......##......",
    ".....-##-.....",
    ".....+##+.....",
    ".....####.....",
    "....-####-....",
    "....+####+....",
    "....##++##....",
    "...-##..##-...",
    "...+#+..+#+...",
    ".-+###++###+-.",
    "+############+",
    "##..........##",
    "##..........##",
    "##..........##",
};
// clang-format on

// Index rank - 2.
constexpr std::array<Glyph, 13> kRanks = {{
    {0, kTwo},
    {0, kThree},
    {0, kFour},
    {0, kFive},
    {0, kSix},
    {0, kSeven},
    {0, kEight},
    {0, kNine},
    {-2, kTen},
    {0, kJack},
    {0, kQueen},
    {0, kKing},
    {-2, kAce},
}};

// Every row of a glyph as wide as its first.
constexpr bool rectangular(const Glyph& glyph) {
  return std::ranges::all_of(
      glyph.rows, [&](std::string_view row) { return row.size() == glyph.rows[0].size(); });
}
static_assert(std::ranges::all_of(kRanks, [](const Glyph& glyph) {
  return rectangular(glyph) && glyph.rows.size() == kRankRows;
}));

// Suit symbols: their top row is the strip's row 17, so the strip holds their upper part
// and the white gap above keeps rank and suit apart. The red symbols have a grey edge pixel
// at the strip's bottom-left corner, where the scanner's first comparison happens.
constexpr int kSuitTopInStrip = 17;

// clang-format off
constexpr std::string_view kClub[] = {
    "....-####-....",
    "...-######-...",
    "...########...",
    "...########...",
    "...-######-...",
    ".-+#-####-#+-.",
    "+############+",
    "##############",
    "##############",
    "+#####++#####+",
    ".-+##+##+##+-.",
    "....-+##+-....",
    "...-######-...",
};
constexpr std::string_view kDiamond[] = {
    "....##....",
    "...+##+...",
    "...####...",
    "..+####+..",
    "..######..",
    ".+######+.",
    "+########+",
    ".+######+.",
    "..######..",
    "..+####+..",
    "...####...",
    "...+##+...",
    "....##....",
};
constexpr std::string_view kHeart[] = {
    ".+##+..+##+.",
    "+####++####+",
    "############",
    "############",
    "############",
    "+##########+",
    ".+########+.",
    "..+######+..",
    "...+####+...",
    "....+##+....",
    ".....##.....",
    ".....--.....",
};
constexpr std::string_view kSpade[] = {
    "......--......",
    ".....+##+.....",
    "....+####+....",
    "...+######+...",
    "..+########+..",
    ".+##########+.",
    "+############+",
    "##############",
    "##############",
    "+#####+#+####+",
    ".+##+.##.+##+.",
    ".....+##+.....",
    "...-######-...",
};
// clang-format on

constexpr std::array<Glyph, 4> kSuits = {{
    {-2, kClub},
    {0, kDiamond},
    {-1, kHeart},
    {-2, kSpade},
}};
static_assert(std::ranges::all_of(kSuits, rectangular));

using Colour = std::array<std::uint8_t, 3>;
constexpr Colour kBlack = {0, 0, 0};
constexpr Colour kRed = {255, 0, 0};

void setPixel(platform::RgbImage& image, int x, int y, const Colour& colour) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  std::uint8_t* p = image.at(x, y);
  p[0] = colour[0];
  p[1] = colour[1];
  p[2] = colour[2];
}

void drawGlyph(platform::RgbImage& face, const Glyph& glyph, int top, const Colour& ink) {
  for (std::size_t row = 0; row < glyph.rows.size(); ++row) {
    const std::string_view line = glyph.rows[row];
    for (std::size_t column = 0; column < line.size(); ++column) {
      const int x = kStripLeft + glyph.left + static_cast<int>(column);
      const int y = top + static_cast<int>(row);
      switch (line[column]) {
        case '#': setPixel(face, x, y, ink); break;
        case '+': setPixel(face, x, y, {kDarkGrey, kDarkGrey, kDarkGrey}); break;
        case '-': setPixel(face, x, y, {kLightGrey, kLightGrey, kLightGrey}); break;
        default: break;
      }
    }
  }
}

// The suit shapes for smooth drawing, in a unit frame: u to the right, v downwards, the
// symbol filling roughly -1..1 on both axes.
bool insideCircle(double u, double v, double cu, double cv, double radius) {
  return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= radius * radius;
}

bool insideHeartBody(double u, double v) {
  // Two lobes and the wedge below them, its sides leaving the lobes at a tangent.
  if (insideCircle(u, v, -0.47, -0.42, 0.53) || insideCircle(u, v, 0.47, -0.42, 0.53)) return true;
  return v >= -0.42 && v <= 1.0 && std::abs(u) <= 0.99 * (1.0 - v) / 1.42;
}

bool insideSuit(int suit, double u, double v) {
  switch (suit) {
    case kDiamonds: return std::abs(u) / 0.78 + std::abs(v) <= 1.0;
    case kHearts: return insideHeartBody(u, v);
    case kSpades: {
      // An upside-down heart squeezed into the upper three quarters, on a flared stem.
      constexpr double kSqueeze = 1.35;
      if (insideHeartBody(u, (-0.26 - v) * kSqueeze)) return true;
      return v >= 0.2 && v <= 1.0 && std::abs(u) <= 0.07 + 0.3 * (v - 0.2) / 0.8;
    }
    case kClubs:
    default:
      if (insideCircle(u, v, 0.0, -0.52, 0.42) || insideCircle(u, v, -0.5, 0.14, 0.42) ||
          insideCircle(u, v, 0.5, 0.14, 0.42) || insideCircle(u, v, 0.0, 0.08, 0.25)) {
        return true;
      }
      return v >= 0.1 && v <= 1.0 && std::abs(u) <= 0.08 + 0.3 * (v - 0.1) / 0.9;
  }
}

Colour inkOf(int suit) { return (suit == kDiamonds || suit == kHearts) ? kRed : kBlack; }

}  // namespace

platform::RgbImage blankFace() {
  platform::RgbImage face(kCardWidth, kCardHeight, 255, 255, 255);
  for (int x = 0; x < kCardWidth; ++x) {
    setPixel(face, x, 0, kBlack);
    setPixel(face, x, kCardHeight - 1, kBlack);
  }
  for (int y = 0; y < kCardHeight; ++y) {
    setPixel(face, 0, y, kBlack);
    setPixel(face, kCardWidth - 1, y, kBlack);
  }
  return face;
}

platform::RgbImage cardFace(int rank, int suit) {
  platform::RgbImage face = blankFace();
  if (rank < 2 || rank > 14 || suit < 0 || suit > 3) return face;
  const Colour ink = inkOf(suit);
  drawGlyph(face, kRanks[static_cast<std::size_t>(rank - 2)], kStripTop, ink);
  drawGlyph(face, kSuits[static_cast<std::size_t>(suit)], kStripTop + kSuitTopInStrip, ink);
  // The large symbol sits right of and below the corner mark, clear of the left 20 columns
  // that stay visible under an overlapping card.
  drawSuitSymbol(face, suit, 28.5, 39.5, 19.0);
  return face;
}

platform::RgbImage cornerStrip(const platform::RgbImage& face) {
  platform::RgbImage strip(kStripWidth, kStripHeight);
  for (int y = 0; y < kStripHeight; ++y) {
    for (int x = 0; x < kStripWidth; ++x) {
      const std::uint8_t* from = face.at(kStripLeft + x, kStripTop + y);
      std::copy(from, from + 3, strip.at(x, y));
    }
  }
  return strip;
}

void drawSuitSymbol(platform::RgbImage& image, int suit, double centreX, double centreY,
                    double size) {
  // Coverage from 4 x 4 samples per pixel: 17 blend levels, few enough for a 256-colour sheet.
  constexpr int kSamples = 4;
  const Colour ink = inkOf(suit);
  const double half = size / 2.0;
  const int x0 = static_cast<int>(std::floor(centreX - half));
  const int x1 = static_cast<int>(std::ceil(centreX + half));
  const int y0 = static_cast<int>(std::floor(centreY - half));
  const int y1 = static_cast<int>(std::ceil(centreY + half));
  for (int y = std::max(y0, 0); y <= std::min(y1, image.height - 1); ++y) {
    for (int x = std::max(x0, 0); x <= std::min(x1, image.width - 1); ++x) {
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double u = (x + (sx + 0.5) / kSamples - centreX) / half;
          const double v = (y + (sy + 0.5) / kSamples - centreY) / half;
          if (insideSuit(suit, u, v)) ++covered;
        }
      }
      if (covered == 0) continue;
      std::uint8_t* p = image.at(x, y);
      for (int c = 0; c < 3; ++c) {
        const int blended = (ink[static_cast<std::size_t>(c)] * covered +
                             p[c] * (kSamples * kSamples - covered) + kSamples * kSamples / 2) /
                            (kSamples * kSamples);
        p[c] = static_cast<std::uint8_t>(blended);
      }
    }
  }
}

}  // namespace art
