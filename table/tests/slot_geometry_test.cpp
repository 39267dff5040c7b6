/*
 * Fixes where the seven slot buttons sit and which cell of the card sheet each card is cut from.
 * Slots are 42 pixels apart within a group, with a wider gap before the board. Card cells lie in
 * rank columns and suit rows that never reach the blank columns.
 */
#include <gtest/gtest.h>

#include "table/slot_geometry.h"

namespace table {
namespace {

TEST(SlotGeometryTest, SlotOrigins) {
  const Point origins[kSlotCount] = {{5, 25},   {47, 25},  {130, 25}, {172, 25},
                                     {214, 25}, {256, 25}, {298, 25}};
  for (int slot = 0; slot < kSlotCount; ++slot)
    EXPECT_EQ(SlotOrigin(slot), origins[slot]) << "slot " << slot;
}

TEST(SlotGeometryTest, SlotsDoNotOverlapAndKeepTheirGaps) {
  // 2 pixels between cards of a group, 43 between the hole cards and the board.
  for (int slot = 1; slot < kSlotCount; ++slot) {
    // With origins 5 and 47 and a 40-pixel card, slot 0 ends at 45, leaving 2; slot 1 ends at 87
    // and slot 2 starts at 130, leaving 43.
    const int gap = SlotOrigin(slot).x - (SlotOrigin(slot - 1).x + kCardWidth);
    EXPECT_EQ(gap, slot == kFirstBoardSlot ? 43 : 2) << "before slot " << slot;
  }
}

TEST(SlotGeometryTest, CardImages) {
  struct Case {
    int rank, suit;
    CardImage image;
  };
  const Case cases[] = {
      {0, 0, {true, {0, 0}}},       {0, 2, {true, {0, 0}}},       {2, 0, {false, {40, 0}}},
      {10, 2, {false, {360, 108}}}, {14, 3, {false, {520, 162}}}, {13, 1, {false, {480, 54}}},
  };
  // An empty rank gives the blank image at 0,0 whatever the suit; 13 of suit 1 sits at x 480,
  // which is 12 × 40, and y 54.
  for (const auto& c : cases)
    EXPECT_EQ(CardImageOf(c.rank, c.suit), c.image) << c.rank << "/" << c.suit;
}

TEST(SlotGeometryTest, EveryCardCellLiesInsideTheSheetBetweenTheBlankColumns) {
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      const CardImage image = CardImageOf(rank, suit);
      ASSERT_FALSE(image.blank);
      EXPECT_GE(image.sheetCell.x, kCardWidth) << rank << "/" << suit;
      EXPECT_LE(image.sheetCell.x + kCardWidth, kSheetWidth - kCardWidth) << rank << "/" << suit;
      EXPECT_LE(image.sheetCell.y + kCardHeight, kSheetHeight) << rank << "/" << suit;
    }
  }
}

}  // namespace
}  // namespace table
