/*
 * Checks the simulated table's geometry against the scanner's capture rectangles, using half-open
 * rectangles. Every hole and board strip must fall in the slot the scanner derives from its x, no
 * card may reach into another owner's rectangle, and faces must stay inside the window. Rendering
 * must put the card art pixel for pixel at the layout's positions. renderRegion must equal a crop
 * of the full picture, and cropPicture must fill with black whatever lies outside the picture.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/card_art.h"
#include "tools/table-sim/table_layout.h"
#include "watch/card_scan.h"

namespace tablesim {
namespace {

struct Rect {
  int x1, y1, x2, y2;  // x2, y2 just outside
};

// With half-open edges, a rectangle that shares its edges with the outer one counts as inside.
bool inside(const Rect& inner, const Rect& outer) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 &&
         inner.y2 <= outer.y2;
}

// Rectangles that only touch, where one's x2 equals the other's x1, do not overlap.
bool overlap(const Rect& a, const Rect& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// A strip is the scanned part of a face; its position is the face position plus kStripLeft and
// kStripTop, as the test below checks.
Rect stripRect(Point p) { return {p.x, p.y, p.x + art::kStripWidth, p.y + art::kStripHeight}; }
Rect faceRect(Point p) { return {p.x, p.y, p.x + art::kCardWidth, p.y + art::kCardHeight}; }
Rect regionRect(const watch::Region& r) { return {r.x1, r.y1, r.x2, r.y2}; }

std::string describe(const Rect& r) {
  return "(" + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ") .. (" +
         std::to_string(r.x2) + ", " + std::to_string(r.y2) + ")";
}

// The scanner reads the slot off the x where it finds a strip: x / 20 in a seat rectangle,
// x / 58 + 2 in the board rectangle. Every strip must lie whole inside its rectangle, in
// its own slot, and must not be covered by a card drawn later.
TEST(TableLayoutTest, HoleStripsLieInTheirSlotsOfTheSeatRectangle) {
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    // Seats are numbered from 1, so seat s uses element s - 1.
    const Rect region = regionRect(watch::seatHoleRegions[static_cast<std::size_t>(seat - 1)]);
    for (int card = 0; card < 2; ++card) {
      const Rect strip = stripRect(holeStripPosition(seat, card));
      SCOPED_TRACE(testing::Message() << "seat " << seat << " card " << card << " strip "
                                      << describe(strip) << " region " << describe(region));
      EXPECT_TRUE(inside(strip, region));
      // An offset of 0 to 19 pixels from the region's left gives slot 0, and 20 to 39 gives slot
      // 1; a strip at offset 25 would be read as the second card.
      EXPECT_EQ((strip.x1 - region.x1) / 20, card);
      // The face's strip is where the layout says.
      const Point face = holeCardPosition(seat, card);
      EXPECT_EQ(face.x + art::kStripLeft, strip.x1);
      EXPECT_EQ(face.y + art::kStripTop, strip.y1);
      // The whole face, not only its strip, must lie inside the window.
      EXPECT_TRUE(inside(faceRect(face), {0, 0, kWindowWidth, kWindowHeight}));
    }
    // The second card is drawn over the first: it must leave the first one's strip free.
    EXPECT_FALSE(
        overlap(faceRect(holeCardPosition(seat, 1)), stripRect(holeStripPosition(seat, 0))))
        << "seat " << seat;
  }
}

TEST(TableLayoutTest, BoardStripsLieInTheirSlotsOfTheBoardRectangle) {
  const Rect region = regionRect(watch::boardRegion);
  for (int i = 0; i < kBoardCardCount; ++i) {
    const Rect strip = stripRect(boardStripPosition(i));
    SCOPED_TRACE(testing::Message() << "board card " << i << " strip " << describe(strip));
    EXPECT_TRUE(inside(strip, region));
    // Slot 2 + i holds board card i, so the strip offset divided by 58 must equal i; the third
    // card (i = 2) needs an offset from 116 to 173.
    EXPECT_EQ((strip.x1 - region.x1) / 58 + 2, i + 2);
    const Point face = boardCardPosition(i);
    EXPECT_EQ(face.x + art::kStripLeft, strip.x1);
    EXPECT_EQ(face.y + art::kStripTop, strip.y1);
    EXPECT_TRUE(inside(faceRect(face), {0, 0, kWindowWidth, kWindowHeight}));
    // Board faces must not overlap at all, unlike the two hole cards of a seat.
    for (int j = i + 1; j < kBoardCardCount; ++j) {
      EXPECT_FALSE(overlap(faceRect(face), faceRect(boardCardPosition(j)))) << "card " << j;
    }
  }
}

// No card reaches into another seat's rectangle or the board's, so each capture shows only
// its own cards.
TEST(TableLayoutTest, EveryRectangleSeesOnlyItsOwnCards) {
  // Each owner is a capture rectangle with the faces that belong to it; no other owner's face may
  // reach into it.
  struct Owner {
    std::string name;
    Rect region;
    std::vector<Rect> faces;
  };
  std::vector<Owner> owners;
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    owners.push_back({"seat " + std::to_string(seat),
                      regionRect(watch::seatHoleRegions[static_cast<std::size_t>(seat - 1)]),
                      {faceRect(holeCardPosition(seat, 0)), faceRect(holeCardPosition(seat, 1))}});
  }
  Owner board{"board", regionRect(watch::boardRegion), {}};
  for (int i = 0; i < kBoardCardCount; ++i) board.faces.push_back(faceRect(boardCardPosition(i)));
  owners.push_back(board);
  for (const auto& a : owners) {
    EXPECT_TRUE(inside(a.region, {0, 0, kWindowWidth, kWindowHeight})) << a.name;
    for (const auto& b : owners) {
      // Owners are skipped by address, so an owner's own faces are never tested against its own
      // region.
      if (&a == &b) continue;
      for (const auto& face : b.faces) {
        EXPECT_FALSE(overlap(face, a.region))
            << b.name << "'s card " << describe(face) << " reaches into " << a.name;
      }
    }
  }
}

TEST(TableLayoutTest, RenderDrawsTheFacesAtTheirPositionsOnTheFelt) {
  Deal deal;
  // Seat 3 is element 2, and suits 3 and 2 are s and h, so the cards are As and Th.
  deal.seats[2] = std::array<DealtCard, 2>{{{14, 3}, {10, 2}}};  // seat 3: As Th
  deal.board = {{2, 0}, {7, 1}, {13, 2}};
  const platform::RgbImage picture = renderTable(deal);
  ASSERT_EQ(picture.width, kWindowWidth);
  ASSERT_EQ(picture.height, kWindowHeight);

  // Compares the first visibleWidth columns of every face row. A fatal assertion inside the lambda
  // ends only that call, at the first differing pixel.
  const auto expectFace = [&](const platform::RgbImage& face, Point at, int visibleWidth) {
    for (int y = 0; y < art::kCardHeight; ++y) {
      for (int x = 0; x < visibleWidth; ++x) {
        const std::uint8_t* want = face.at(x, y);
        const std::uint8_t* got = picture.at(at.x + x, at.y + y);
        ASSERT_TRUE(want[0] == got[0] && want[1] == got[1] && want[2] == got[2])
            << "face pixel (" << x << ", " << y << ") at (" << at.x << ", " << at.y << ")";
      }
    }
  };
  // The first card shows up to where the second one begins.
  expectFace(art::cardFace(14, 3), holeCardPosition(3, 0), 20);
  // The second hole card and a board card are drawn last, so their full width shows.
  expectFace(art::cardFace(10, 2), holeCardPosition(3, 1), art::kCardWidth);
  expectFace(art::cardFace(7, 1), boardCardPosition(1), art::kCardWidth);
  // Empty seats and the turn and river show felt.
  for (const Point p : {holeStripPosition(1, 0), holeStripPosition(7, 1), boardStripPosition(3),
                        boardStripPosition(4)}) {
    // The strips of empty seat 1, of seat 7's second card, and of the turn and river, which are
    // not dealt, must show the table colour.
    const std::uint8_t* rgb = picture.at(p.x, p.y);
    EXPECT_EQ((std::array<std::uint8_t, 3>{rgb[0], rgb[1], rgb[2]}), kTableColour);
  }
}

TEST(TableLayoutTest, RenderRegionEqualsACropOfTheWholePicture) {
  Deal deal;
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    deal.seats[static_cast<std::size_t>(seat - 1)] =
        std::array<DealtCard, 2>{{{seat + 1, seat % 4}, {seat + 3, (seat + 1) % 4}}};
  }
  deal.board = {{14, 0}, {13, 1}, {12, 2}, {11, 3}, {10, 0}};
  const platform::RgbImage picture = renderTable(deal);
  std::vector<Rect> rects;
  for (const auto& r : watch::seatHoleRegions) rects.push_back(regionRect(r));
  rects.push_back(regionRect(watch::boardRegion));
  // These rectangles reach past the window's edges, so renderRegion must also fill the outside
  // parts as cropPicture does.
  rects.push_back({-10, -20, 60, 70});                               // over the top-left
  rects.push_back({kWindowWidth - 30, 100, kWindowWidth + 5, 130});  // past the right
  rects.push_back({0, 0, kWindowWidth, kWindowHeight});
  for (const Rect& r : rects) {
    SCOPED_TRACE(describe(r));
    const platform::RgbImage part = renderRegion(deal, r.x1, r.y1, r.x2, r.y2);
    const platform::RgbImage crop = cropPicture(picture, r.x1, r.y1, r.x2, r.y2);
    EXPECT_EQ(part.width, crop.width);
    EXPECT_EQ(part.height, crop.height);
    // Equal sizes and equal pixel data mean the two images are identical.
    EXPECT_TRUE(part.pixels == crop.pixels);
  }
}

TEST(TableLayoutTest, CropTakesThePartAndBlackensWhatLiesOutside) {
  // A 4 by 3 picture of colour 10, 20, 30, as the checks below read it, with one red value changed
  // at (1, 2).
  platform::RgbImage picture(4, 3, 10, 20, 30);
  picture.at(1, 2)[0] = 99;
  // Cropping (1, 1) to (3, 3) gives a 2 by 2 image, and picture pixel (1, 2) lands at (0, 1).
  const platform::RgbImage part = cropPicture(picture, 1, 1, 3, 3);
  ASSERT_EQ(part.width, 2);
  ASSERT_EQ(part.height, 2);
  EXPECT_EQ(part.at(0, 1)[0], 99);
  EXPECT_EQ(part.at(1, 0)[2], 30);

  // Of (3, -1) to (5, 1), only picture pixel (3, 0) exists; it lands at (0, 1), and the other
  // three pixels must be black.
  const platform::RgbImage edge = cropPicture(picture, 3, -1, 5, 1);
  ASSERT_EQ(edge.width, 2);
  ASSERT_EQ(edge.height, 2);
  EXPECT_EQ(edge.at(0, 1)[1], 20);  // (3, 0)
  for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {1, 1}}) {
    EXPECT_EQ(edge.at(x, y)[0] + edge.at(x, y)[1] + edge.at(x, y)[2], 0) << x << ", " << y;
  }
  // A zero-width crop and one whose y2 lies above y1 both give an empty image.
  EXPECT_TRUE(cropPicture(picture, 2, 0, 2, 3).empty());
  EXPECT_TRUE(cropPicture(picture, 0, 3, 4, 1).empty());
}

}  // namespace
}  // namespace tablesim
