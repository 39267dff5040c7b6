/*
 * Checks CardAtSheetPosition, which turns a press on the card sheet into a card. The sheet is a
 * grid of 40 by 54 pixel cells: rank columns lie between a blank column at each side, and there is
 * one row per suit. Presses outside the sheet pick nothing. The last test ties the chooser to
 * CardImageOf, so both read the same cells.
 */
#include <gtest/gtest.h>

#include <optional>

#include "table/chooser_grid.h"
#include "table/slot_geometry.h"

namespace table {
namespace {

TEST(ChooserGridTest, PressesOnTheSheet) {
  struct Case {
    int x, y;
    common::CanvasCard card;
  };
  // Cases come in pairs on opposite corners of one cell: x 40..79 and y 0..53 is the two of suit
  // 0, so 80,54 is already the next rank and the next suit.
  const Case cases[] = {
      {40, 0, {2, 0}},
      {79, 53, {2, 0}},
      {40, 53, {2, 0}},
      {79, 0, {2, 0}},
      {520, 162, {14, 3}},
      {559, 215, {14, 3}},
      {360, 108, {10, 2}},
      {399, 161, {10, 2}},
      {80, 54, {3, 1}},
      {519, 161, {13, 2}},
      {100, 200, {3, 3}},
      // Blank columns empty the slot and keep the row's suit.
      {0, 0, {0, 0}},
      {39, 53, {0, 0}},
      {0, 54, {0, 1}},
      {20, 120, {0, 2}},
      {39, 215, {0, 3}},
      {560, 0, {0, 0}},
      {599, 60, {0, 1}},
      {570, 130, {0, 2}},
      {599, 215, {0, 3}},
  };
  for (const auto& c : cases) {
    const auto card = CardAtSheetPosition(c.x, c.y);
    ASSERT_TRUE(card.has_value()) << c.x << "," << c.y;
    EXPECT_EQ(*card, c.card) << c.x << "," << c.y;
  }
}

TEST(ChooserGridTest, PressesOutsideTheSheetPickNothing) {
  // Points just past each edge: x 600 and y 216 are the first pixels beyond the sheet, and -1 is
  // the first before it.
  const int points[][2] = {{-1, 0},  {-39, 10},  {0, -1},  {600, 0},   {639, 100},
                           {0, 216}, {300, 269}, {-1, -1}, {600, 216}, {10000, 10000}};
  for (const auto& p : points)
    EXPECT_EQ(CardAtSheetPosition(p[0], p[1]), std::nullopt) << p[0] << "," << p[1];
}

TEST(ChooserGridTest, EveryCardIsPickedFromItsOwnImageCell) {
  // The chooser and the slot buttons cut the same sheet: a press anywhere in a card's image
  // cell picks that card.
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      const Point cell = CardImageOf(rank, suit).sheetCell;
      // Two opposite corners of each cell, so a wrong cell origin or a wrong cell size shows at
      // one of them.
      for (const Point corner : {Point{0, 0}, Point{kCardWidth - 1, kCardHeight - 1}}) {
        const auto card = CardAtSheetPosition(cell.x + corner.x, cell.y + corner.y);
        EXPECT_EQ(card, (common::CanvasCard{rank, suit})) << rank << "/" << suit;
      }
    }
  }
}

}  // namespace
}  // namespace table
