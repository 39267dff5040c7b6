// The scanner's reference template of the ace of spades, shared by the art and resource tests.
#pragma once

#include <array>

namespace reference {

// Palette indexes in hex, top row (y = 23) first, each row's five pixels from the left.
inline constexpr std::array<const char*, 24> kAceOfSpades = {
    "ffff0", "fff70", "fff80", "fff00", "ff700", "ff800", "ff008", "f700f",
    "f808f", "80008", "00000", "fffff", "fffff", "fffff", "fffff", "fffff",
    "fffff", "ffff7", "fff80", "ff800", "f8000", "80000", "00000", "00000",
};

}  // namespace reference
