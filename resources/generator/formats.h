// File formats the resource generator writes: 8-bit BMP, PNG, ICO and 8-bit PCM WAVE.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/rgb_image.h"

namespace resgen {

// A picture with an alpha channel: four bytes (red, green, blue, alpha) per pixel, rows from
// the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// A Windows BMP of 8 bits per pixel with a 256-entry palette (the picture's own colours in
// ascending RGB order, the rest black), rows bottom-up. Nothing if the picture is empty or
// has more than 256 colours.
std::optional<std::vector<std::uint8_t>> encodeBmp8(const platform::RgbImage& picture);

// PNG files, 8 bits per channel, with the image data in uncompressed deflate blocks.
std::vector<std::uint8_t> encodePng(const platform::RgbImage& picture);
std::vector<std::uint8_t> encodePng(const RgbaImage& picture);

// An .ico file holding the one 32-bit image with its AND mask (set where alpha is 0).
std::vector<std::uint8_t> encodeIco(const RgbaImage& picture);

// A RIFF/WAVE file of 8-bit unsigned mono PCM samples.
std::vector<std::uint8_t> encodeWave8(std::span<const std::uint8_t> samples,
                                      std::uint32_t samplesPerSecond);

// The checksums of PNG chunks (CRC-32, reflected 0xEDB88320) and of zlib streams (Adler-32).
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc = 0);
std::uint32_t adler32(std::span<const std::uint8_t> bytes);

}  // namespace resgen
