// The picture that the Win32 window tests expect the stand-in table client
// (tools/win32-table-client) to paint over its client area: each pixel's colour says where it
// is, so a capture that is shifted by even one pixel shows it.
#pragma once

#include <array>
#include <cstdint>

namespace tableclient {

// The colour (red, green, blue) at client coordinates (x, y), x and y from 0 to 2047: red and
// green are the low bytes of x and y, blue holds their high bits with its top bit set, so no
// pixel of the pattern is black.
inline std::array<std::uint8_t, 3> patternColour(int x, int y) {
  return {static_cast<std::uint8_t>(x & 0xff), static_cast<std::uint8_t>(y & 0xff),
          static_cast<std::uint8_t>(0x80 | ((x >> 8) & 7) << 3 | ((y >> 8) & 7))};
}

}  // namespace tableclient
