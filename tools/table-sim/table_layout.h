// Where the simulated poker client draws its cards: a fixed table picture whose seat and
// board cards sit where the scanner's capture rectangles expect them. Plain C++, no toolkit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/rgb_image.h"
#include "tools/table-sim/card_looks.h"

namespace tablesim {

// The window's outer size (frame and title bar included); all positions below are relative
// to its top-left corner.
inline constexpr int kWindowWidth = 800;
inline constexpr int kWindowHeight = 600;

// The felt: reduced to the scanner's palette it is dark green (index 2), a colour no card
// corner contains.
inline constexpr std::array<std::uint8_t, 3> kTableColour = {34, 110, 60};

inline constexpr int kSeatCount = 10;
inline constexpr int kBoardCardCount = 5;

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

// The top-left pixel of the corner strip (art::kStripWidth x art::kStripHeight) of hole card
// `card` (0: the first, 1: the second, drawn over the first) of seat 1 to 10, in `look`.
Point holeStripPosition(int seat, int card, CardLook look = CardLook::kDefault);
// The same for board card 0 to 4 (flop, flop, flop, turn, river).
Point boardStripPosition(int index, CardLook look = CardLook::kDefault);

// The top-left pixel of the card faces (art::kCardWidth x art::kCardHeight) whose strips
// lie at the positions above, the same in every look: a face's strip lies at
// cornerStripOffset(look) from it.
Point holeCardPosition(int seat, int card);
Point boardCardPosition(int index);

// A card as drawn: rank 2 to 14, suit 0 to 3 (clubs, diamonds, hearts, spades).
struct DealtCard {
  int rank = 2;
  int suit = 0;
};

// What the table shows: each seat's two hole cards face up, or nothing at that seat, and up
// to five board cards (more are ignored).
struct Deal {
  std::array<std::optional<std::array<DealtCard, 2>>, kSeatCount> seats;  // seat s at [s - 1]
  std::vector<DealtCard> board;
};

// The window's picture for `deal` with the cards in `look` (kWindowWidth x kWindowHeight,
// rows from the top): the felt, then the seats in order, each seat's first card then its
// second, then the board. Any thread.
platform::RgbImage renderTable(const Deal& deal, CardLook look = CardLook::kDefault);

// The part of the window's picture for `deal` from (x1, y1) up to, not including, (x2, y2),
// rows from the top: the same pixels as cropPicture(renderTable(deal, look), ...), drawn
// without the rest of the window. Any thread.
platform::RgbImage renderRegion(const Deal& deal, int x1, int y1, int x2, int y2,
                                CardLook look = CardLook::kDefault);

// The part of `picture` from (x1, y1) up to, not including, (x2, y2), rows from the top, as a
// screen capture takes it: pixels outside the picture are black. Empty when x2 <= x1 or
// y2 <= y1.
platform::RgbImage cropPicture(const platform::RgbImage& picture, int x1, int y1, int x2, int y2);

}  // namespace tablesim
