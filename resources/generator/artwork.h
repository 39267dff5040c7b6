// The pictures and the sound that the generator makes beyond single card faces.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rgb_image.h"
#include "resources/generator/formats.h"

namespace resgen {

// The card sheet: 15 x 4 cells of 40 x 54, row = suit, column k = rank k + 1, columns 0 and
// 14 blank faces.
platform::RgbImage cardSheet();

// The empty-slot image: table green with a white frame one pixel in from the edge, four
// pixels thick at the top and two at the sides and the bottom.
platform::RgbImage blankSlot();

// The nuts alert: `count` unsigned 8-bit samples at `samplesPerSecond`, a two-note chime.
std::vector<std::uint8_t> nutsChime(std::size_t count, std::uint32_t samplesPerSecond);

// The program's 32 x 32 icon: two cards on a round table, transparent outside it.
RgbaImage programIcon();

}  // namespace resgen
