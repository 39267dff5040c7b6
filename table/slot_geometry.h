// Where the table's card slots stand and which part of the card sheet shows a card.
#pragma once

namespace table {

// A pixel position; top-left corners throughout.
struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

inline constexpr int kSlotCount = 7;  // 0, 1 hole cards; 2..4 flop; 5 turn; 6 river
inline constexpr int kFirstBoardSlot = 2;
inline constexpr int kCardWidth = 40;  // every card image and slot button
inline constexpr int kCardHeight = 54;
// The card sheet IDB_CARDS: 15 columns (blank, 2 .. A, blank) by 4 rows (c, d, h, s).
inline constexpr int kSheetColumns = 15;
inline constexpr int kSheetRows = 4;
inline constexpr int kSheetWidth = kSheetColumns * kCardWidth;  // 600
inline constexpr int kSheetHeight = kSheetRows * kCardHeight;   // 216

// Top-left corner of slot 0..6's button on the canvas: (5, 25), (47, 25), then
// (42 * slot + 46, 25) for the board.
Point SlotOrigin(int slot);

// The image of a canvas card: the blank card IDB_BLANK, or the kCardWidth x kCardHeight cell
// of the card sheet whose top-left corner is sheetCell.
struct CardImage {
  bool blank = true;
  Point sheetCell;
  friend bool operator==(const CardImage&, const CardImage&) = default;
};

// Image of rank 0 (blank) or 2..14 with suit 0..3: the sheet cell at ((rank - 1) * 40,
// suit * 54). Rank 0 is blank whatever the suit.
CardImage CardImageOf(int rank, int suit);

}  // namespace table
