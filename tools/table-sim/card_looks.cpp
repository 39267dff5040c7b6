#include "tools/table-sim/card_looks.h"

#include <algorithm>
#include <span>

#include "resources/card_art.h"

namespace tablesim {

namespace {

// The alt glyphs: '#' ink, '.' the face left as it is. Every glyph is 7 columns wide; they are
// drawn with plain ink, without the default art's grey edges.
using Glyph = std::span<const std::string_view>;

constexpr int kGlyphWidth = 7;
constexpr int kRankRows = 14;

// The rank glyph's top-left pixel in the face, and the suit symbol's top row: four rows of
// face between them.
constexpr int kMarkLeft = 7;
constexpr int kMarkTop = 6;
constexpr int kSuitTop = kMarkTop + kRankRows + 4;

// Where the corner strip lies. Its columns are the glyphs' second to sixth: cut there, any two
// cards' strips differ in at least 10 pixels, while a cut through the glyphs' centres leaves
// some within the scanner's tolerance (from their fourth column, a 5 and a 6 of one suit differ
// in 4 pixels; from their fifth, a 3 and a 5 in 3), and a cut from their first column begins
// on the face's colour. Its last row is the suit symbols' sixth, where all four reach their
// second column.
constexpr FaceOffset kAltStrip = {kMarkLeft + 1, kMarkTop};
static_assert(kAltStrip.y + art::kStripHeight == kSuitTop + 6);

// clang-format off
constexpr std::string_view kTwo[] = {
    ".#####.",
    "#######",
    "##...##",
    ".....##",
    ".....##",
    "....###",
    "...###.",
    "..###..",
    ".###...",
    "###....",
    "##.....",
    "##.....",
    "#######",
    "#######",
};
constexpr std::string_view kThree[] = {
    "#######",
    "#######",
    "....##.",
    "...##..",
    "..##...",
    "..####.",
    "..#####",
    ".....##",
    ".....##",
    ".....##",
    ".....##",
    "##...##",
    "#######",
    ".#####.",
};
constexpr std::string_view kFour[] = {
    "....##.",
    "...###.",
    "..####.",
    ".##.##.",
    "##..##.",
    "##..##.",
    "##..##.",
    "#######",
    "#######",
    "....##.",
    "....##.",
    "....##.",
    "....##.",
    "....##.",
};
constexpr std::string_view kFive[] = {
    "#######",
    "#######",
    "##.....",
    "##.....",
    "##.....",
    "######.",
    "#######",
    ".....##",
    ".....##",
    ".....##",
    ".....##",
    "##...##",
    "#######",
    ".#####.",
};
constexpr std::string_view kSix[] = {
    "...###.",
    "..###..",
    ".###...",
    "###....",
    "##.....",
    "######.",
    "#######",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "#######",
    ".#####.",
};
constexpr std::string_view kSeven[] = {
    "#######",
    "#######",
    ".....##",
    ".....##",
    "....##.",
    "....##.",
    "...##..",
    "...##..",
    "..##...",
    "..##...",
    "..##...",
    "..##...",
    "..##...",
    "..##...",
};
constexpr std::string_view kEight[] = {
    ".#####.",
    "##...##",
    "##...##",
    "##...##",
    ".##.##.",
    "..###..",
    ".##.##.",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "#######",
    ".#####.",
};
constexpr std::string_view kNine[] = {
    ".#####.",
    "#######",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "#######",
    ".######",
    ".....##",
    ".....##",
    "....###",
    "...###.",
    ".####..",
    ".###...",
};
constexpr std::string_view kTen[] = {
    "#######",
    "#######",
    "..###..",
    "..###..",
    "..###..",
    "..###..",
    "..###..",
    "..###..",
    "..###..",
    "..###..",
    "..###..",
    "..###..",
    "..###..",
    "..###..",
};
constexpr std::string_view kJack[] = {
    "..#####",
    "..#####",
    "....##.",
    "....##.",
    "....##.",
    "....##.",
    "....##.",
    "....##.",
    "....##.",
    "....##.",
    "##..##.",
    "##..##.",
    "######.",
    ".####..",
};
constexpr std::string_view kQueen[] = {
    ".#####.",
    "#######",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##.#.##",
    "##.####",
    "##..##.",
    "#######",
    ".##.###",
};
constexpr std::string_view kKing[] = {
    "##...##",
    "##...##",
    "##..##.",
    "##..##.",
    "##.##..",
    "##.##..",
    "####...",
    "####...",
    "##.##..",
    "##.##..",
    "##..##.",
    "##..##.",
    "##...##",
    "##...##",
};
constexpr std::string_view kAce[] = {
    "..###..",
    ".#####.",
    ".##.##.",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
    "#######",
    "#######",
    "##...##",
    "##...##",
    "##...##",
    "##...##",
};

// The suits' upper rows are shaped apart (the club's round top lobe and its notches against
// the spade's point, the heart's two lobes against the diamond's point), so that clubs and
// spades, or diamonds and hearts, of one rank still differ in the strip.
constexpr std::string_view kClub[] = {
    "..###..",
    ".#####.",
    ".#####.",
    "..###..",
    "##.#.##",
    "#######",
    "##.#.##",
    "...#...",
    "..###..",
};
constexpr std::string_view kDiamond[] = {
    "...#...",
    "...#...",
    "..###..",
    "..###..",
    ".#####.",
    ".#####.",
    "#######",
    ".#####.",
    ".#####.",
    "..###..",
    "..###..",
    "...#...",
    "...#...",
};
constexpr std::string_view kHeart[] = {
    ".##.##.",
    "#######",
    "#######",
    "#######",
    "#######",
    "#######",
    ".#####.",
    "..###..",
    "...#...",
};
constexpr std::string_view kSpade[] = {
    "...#...",
    "..###..",
    "..###..",
    ".#####.",
    ".#####.",
    "#######",
    "#######",
    "##.#.##",
    "...#...",
    "..###..",
};
// clang-format on

// Index rank - 2.
constexpr std::array<Glyph, 13> kRanks = {
    {kTwo, kThree, kFour, kFive, kSix, kSeven, kEight, kNine, kTen, kJack, kQueen, kKing, kAce}};
constexpr std::array<Glyph, 4> kSuits = {{kClub, kDiamond, kHeart, kSpade}};

constexpr bool glyphWide(Glyph glyph) {
  return std::ranges::all_of(glyph, [](std::string_view row) { return row.size() == kGlyphWidth; });
}
static_assert(std::ranges::all_of(kRanks,
                                  [](Glyph g) { return glyphWide(g) && g.size() == kRankRows; }));
static_assert(std::ranges::all_of(kSuits, glyphWide));
// The strip's bottom-left pixel is the suit symbols' second column on their sixth row.
static_assert(std::ranges::all_of(kSuits, [](Glyph g) {
  return g[kAltStrip.y + art::kStripHeight - 1 - kSuitTop][kAltStrip.x - kMarkLeft] == '#';
}));

using Colour = std::array<std::uint8_t, 3>;

void setPixel(platform::RgbImage& image, int x, int y, const Colour& colour) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  std::copy(colour.begin(), colour.end(), image.at(x, y));
}

// Draws `glyph` with its top-left pixel at (left, top), each glyph pixel as a scale x scale
// block.
void drawGlyph(platform::RgbImage& face, Glyph glyph, int left, int top, int scale,
               const Colour& ink) {
  for (std::size_t row = 0; row < glyph.size(); ++row) {
    for (std::size_t column = 0; column < glyph[row].size(); ++column) {
      if (glyph[row][column] != '#') continue;
      for (int dy = 0; dy < scale; ++dy) {
        for (int dx = 0; dx < scale; ++dx) {
          setPixel(face, left + static_cast<int>(column) * scale + dx,
                   top + static_cast<int>(row) * scale + dy, ink);
        }
      }
    }
  }
}

// Cream with a slate border whose corners are cut off diagonally: the corner pixels let the
// table show through.
platform::RgbImage altBlankFace() {
  constexpr int kWidth = art::kCardWidth;
  constexpr int kHeight = art::kCardHeight;
  platform::RgbImage face(kWidth, kHeight, kAltFaceColour[0], kAltFaceColour[1], kAltFaceColour[2]);
  for (int x = 2; x < kWidth - 2; ++x) {
    setPixel(face, x, 0, kAltBorderColour);
    setPixel(face, x, kHeight - 1, kAltBorderColour);
  }
  for (int y = 2; y < kHeight - 2; ++y) {
    setPixel(face, 0, y, kAltBorderColour);
    setPixel(face, kWidth - 1, y, kAltBorderColour);
  }
  for (const int x : {0, kWidth - 1}) {
    for (const int y : {0, kHeight - 1}) {
      const int inX = x == 0 ? 1 : -1;
      const int inY = y == 0 ? 1 : -1;
      setPixel(face, x, y, kSeeThrough);
      setPixel(face, x + inX, y, kSeeThrough);
      setPixel(face, x, y + inY, kSeeThrough);
      setPixel(face, x + inX, y + inY, kAltBorderColour);
    }
  }
  return face;
}

platform::RgbImage altFace(int rank, int suit) {
  platform::RgbImage face = altBlankFace();
  if (rank < 2 || rank > 14 || suit < 0 || suit > 3) return face;
  const Colour& ink = (suit == art::kDiamonds || suit == art::kHearts) ? kAltRedInk : kAltBlackInk;
  drawGlyph(face, kRanks[static_cast<std::size_t>(rank - 2)], kMarkLeft, kMarkTop, 1, ink);
  const Glyph symbol = kSuits[static_cast<std::size_t>(suit)];
  drawGlyph(face, symbol, kMarkLeft, kSuitTop, 1, ink);
  // The large symbol is centred on (28, 38), right of column 20 and below the corner mark.
  const int size = static_cast<int>(symbol.size());
  drawGlyph(face, symbol, 28 - kGlyphWidth, 38 - size, 2, ink);
  return face;
}

}  // namespace

std::optional<CardLook> cardLookNamed(std::string_view name) {
  if (name == "default") return CardLook::kDefault;
  if (name == "alt") return CardLook::kAlt;
  return std::nullopt;
}

std::string_view cardLookName(CardLook look) { return look == CardLook::kAlt ? "alt" : "default"; }

FaceOffset cornerStripOffset(CardLook look) {
  if (look == CardLook::kAlt) return kAltStrip;
  return {art::kStripLeft, art::kStripTop};
}

platform::RgbImage cardFaceOf(CardLook look, int rank, int suit) {
  if (look == CardLook::kAlt) return altFace(rank, suit);
  return art::cardFace(rank, suit);
}

}  // namespace tablesim
