// The scanner's images: 4 bits per pixel in a fixed 16-colour palette, with the reduction
// of a 24-bit picture to it and the 4-bit BMP format the templates are stored in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/rgb_image.h"

namespace watch {

// The palette, in index order: black, dark red, dark green, olive, navy, purple, teal,
// silver (192), grey (128), red, green, yellow, blue, magenta, cyan, white.
inline constexpr std::array<std::array<std::uint8_t, 3>, 16> kPalette = {{
    {0, 0, 0},
    {128, 0, 0},
    {0, 128, 0},
    {128, 128, 0},
    {0, 0, 128},
    {128, 0, 128},
    {0, 128, 128},
    {192, 192, 192},
    {128, 128, 128},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {0, 0, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

// A palette-index image. Pixel (x, y) counts x from the left and y from the BOTTOM row
// (row 0 is the bottom row), as bitmaps are stored.
class Image4 {
 public:
  Image4() = default;
  Image4(int width, int height, std::uint8_t fill = 0);

  int width() const { return m_width; }
  int height() const { return m_height; }
  bool empty() const { return m_width <= 0 || m_height <= 0; }
  // Inside the image only (0 <= x < width, 0 <= y < height).
  std::uint8_t index(int x, int y) const { return m_pixels[offset(x, y)]; }
  void setIndex(int x, int y, std::uint8_t value) { m_pixels[offset(x, y)] = value & 0xF; }
  friend bool operator==(const Image4&, const Image4&) = default;

 private:
  std::size_t offset(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
           static_cast<std::size_t>(x);
  }
  int m_width = 0;
  int m_height = 0;
  std::vector<std::uint8_t> m_pixels;  // one index per pixel, bottom row first
};

// The index of the palette colour nearest to (red, green, blue) by squared distance, the
// lower index on a tie.
std::uint8_t nearestPaletteIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Every pixel of a 24-bit picture (rows from the top) reduced to its nearest palette index;
// the result has the same size, with y counted from the bottom.
Image4 reduceToPalette(const platform::RgbImage& picture);

// A Windows BMP file of the image: 4 bits per pixel, the 16-colour palette, rows bottom-up.
std::vector<std::uint8_t> encodeBmp4(const Image4& image);

// Reads a BMP file of 4 bits per pixel (uncompressed, bottom-up or top-down) into palette
// indexes as stored. Nothing for anything else or for malformed data; never reads past
// the bytes given.
std::optional<Image4> decodeBmp4(std::span<const std::uint8_t> bytes);

}  // namespace watch
