#include "tools/table-sim/table_layout.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "resources/card_art.h"

namespace tablesim {

namespace {

// The default look's corner strips of the first hole card in window coordinates, seat 1 first;
// every look draws its faces where these strips need them. Each lies 5 pixels into its seat's
// capture rectangle and halfway down it; the second card is drawn 20 pixels to the right, so
// its strip starts at x 25 of the rectangle, the next slot of 20. (The alt look's strips lie 3
// pixels further right and 2 further down: at x 8 and 28 of the rectangle.)
constexpr std::array<Point, kSeatCount> kFirstHoleStrips = {{
    {521, 48},   // seat 1: 516, 35 .. 572, 85
    {658, 77},   // seat 2: 653, 67 .. 691, 111
    {691, 221},  // seat 3: 686, 213 .. 724, 254
    {666, 334},  // seat 4: 661, 323 .. 701, 369
    {461, 372},  // seat 5: 456, 360 .. 497, 408
    {215, 375},  // seat 6: 210, 365 .. 250, 410
    {22, 318},   // seat 7: 17, 306 .. 56, 355
    {12, 219},   // seat 8: 7, 208 .. 68, 254
    {31, 86},    // seat 9: 26, 75 .. 70, 121
    {227, 71},   // seat 10: 222, 62 .. 259, 104
}};
constexpr int kHoleCardStep = 20;

// Board card i's strip starts 10 pixels into its 58-pixel slot of the board rectangle (250,
// 184 .. 508, 220), 6 rows down.
constexpr Point kFirstBoardStrip = {260, 190};
constexpr int kBoardCardStep = 58;

// The 52 faces of each look, drawn once: the art draws smooth symbols, far slower than copying
// them.
std::vector<platform::RgbImage> allFaces(CardLook look) {
  std::vector<platform::RgbImage> all;
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) all.push_back(cardFaceOf(look, rank, suit));
  }
  return all;
}

const platform::RgbImage& faceOf(const DealtCard& card, CardLook look) {
  assert(card.rank >= 2 && card.rank <= 14 && card.suit >= 0 && card.suit <= 3);
  const auto k = static_cast<std::size_t>(4 * (card.rank - 2) + card.suit);
  if (look == CardLook::kAlt) {
    static const std::vector<platform::RgbImage> altFaces = allFaces(CardLook::kAlt);
    return altFaces[k];
  }
  static const std::vector<platform::RgbImage> defaultFaces = allFaces(CardLook::kDefault);
  return defaultFaces[k];
}

// Copies `face` (rows from the top) into `picture`, whose top-left pixel is the window's
// (origin.x, origin.y), with the face's top-left at the window's `at`; clipped. Pixels of
// kSeeThrough are left as they are.
void drawFace(platform::RgbImage& picture, Point origin, const platform::RgbImage& face, Point at) {
  for (int fy = 0; fy < face.height; ++fy) {
    const int y = at.y - origin.y + fy;
    if (y < 0 || y >= picture.height || at.y + fy < 0 || at.y + fy >= kWindowHeight) continue;
    for (int fx = 0; fx < face.width; ++fx) {
      const int x = at.x - origin.x + fx;
      if (x < 0 || x >= picture.width || at.x + fx < 0 || at.x + fx >= kWindowWidth) continue;
      const std::uint8_t* rgb = face.at(fx, fy);
      if (std::equal(kSeeThrough.begin(), kSeeThrough.end(), rgb)) continue;
      std::memcpy(picture.at(x, y), rgb, 3);
    }
  }
}

// Draws the deal's cards in `look` into `picture`, which shows the window from `origin` on.
void drawDeal(platform::RgbImage& picture, Point origin, const Deal& deal, CardLook look) {
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    const auto& hole = deal.seats[static_cast<std::size_t>(seat - 1)];
    if (!hole) continue;
    for (int card = 0; card < 2; ++card) {
      drawFace(picture, origin, faceOf((*hole)[static_cast<std::size_t>(card)], look),
               holeCardPosition(seat, card));
    }
  }
  for (std::size_t i = 0; i < deal.board.size() && i < kBoardCardCount; ++i) {
    drawFace(picture, origin, faceOf(deal.board[i], look), boardCardPosition(static_cast<int>(i)));
  }
}

// The faces lie where the default look's strips need them.
Point faceOfStrip(Point strip) { return {strip.x - art::kStripLeft, strip.y - art::kStripTop}; }

Point stripOfFace(Point face, CardLook look) {
  const FaceOffset offset = cornerStripOffset(look);
  return {face.x + offset.x, face.y + offset.y};
}

}  // namespace

Point holeCardPosition(int seat, int card) {
  assert(seat >= 1 && seat <= kSeatCount && (card == 0 || card == 1));
  const Point first = kFirstHoleStrips[static_cast<std::size_t>(seat - 1)];
  return faceOfStrip({first.x + card * kHoleCardStep, first.y});
}

Point boardCardPosition(int index) {
  assert(index >= 0 && index < kBoardCardCount);
  return faceOfStrip({kFirstBoardStrip.x + index * kBoardCardStep, kFirstBoardStrip.y});
}

Point holeStripPosition(int seat, int card, CardLook look) {
  return stripOfFace(holeCardPosition(seat, card), look);
}

Point boardStripPosition(int index, CardLook look) {
  return stripOfFace(boardCardPosition(index), look);
}

platform::RgbImage renderTable(const Deal& deal, CardLook look) {
  platform::RgbImage picture(kWindowWidth, kWindowHeight, kTableColour[0], kTableColour[1],
                             kTableColour[2]);
  drawDeal(picture, {0, 0}, deal, look);
  return picture;
}

platform::RgbImage renderRegion(const Deal& deal, int x1, int y1, int x2, int y2, CardLook look) {
  if (x2 <= x1 || y2 <= y1) return {};
  platform::RgbImage part(x2 - x1, y2 - y1, kTableColour[0], kTableColour[1], kTableColour[2]);
  // Outside the window a capture sees black.
  for (int y = 0; y < part.height; ++y) {
    for (int x = 0; x < part.width; ++x) {
      const int wx = x1 + x;
      const int wy = y1 + y;
      if (wx < 0 || wy < 0 || wx >= kWindowWidth || wy >= kWindowHeight) {
        std::memset(part.at(x, y), 0, 3);
      }
    }
  }
  drawDeal(part, {x1, y1}, deal, look);
  return part;
}

platform::RgbImage cropPicture(const platform::RgbImage& picture, int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return {};
  platform::RgbImage part(x2 - x1, y2 - y1);
  for (int y = 0; y < part.height; ++y) {
    const int sy = y1 + y;
    if (sy < 0 || sy >= picture.height) continue;
    for (int x = 0; x < part.width; ++x) {
      const int sx = x1 + x;
      if (sx < 0 || sx >= picture.width) continue;
      std::memcpy(part.at(x, y), picture.at(sx, sy), 3);
    }
  }
  return part;
}

}  // namespace tablesim
