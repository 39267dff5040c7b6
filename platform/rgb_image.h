// A plain 24-bit picture: what the card art draws and what a screen capture holds.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// Pixels stored row by row from the top, three bytes (red, green, blue) each. An image of
// width or height 0 is empty.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 3 bytes

  RgbImage() = default;
  RgbImage(int w, int h, std::uint8_t red = 0, std::uint8_t green = 0, std::uint8_t blue = 0)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3) {
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
      pixels[i] = red;
      pixels[i + 1] = green;
      pixels[i + 2] = blue;
    }
  }
  bool empty() const { return width <= 0 || height <= 0; }
  // Top-down coordinates: (0, 0) is the top-left pixel. No bounds check: callers stay inside.
  std::uint8_t* at(int x, int y) {
    return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                   3];
  }
  const std::uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                   3];
  }
};

}  // namespace platform
