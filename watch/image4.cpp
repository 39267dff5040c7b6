#include "watch/image4.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "common/little_endian.h"

namespace watch {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPaletteSize = 16 * 4;
// Far beyond any capture or template; keeps a hostile header from asking for gigabytes.
constexpr std::int64_t kMaxDimension = 1 << 14;

// Bytes of one stored row of 4-bit pixels: rows are padded to a multiple of 4 bytes.
std::size_t rowBytes(std::int64_t width) {
  return static_cast<std::size_t>((width * 4 + 31) / 32 * 4);
}

using common::put16;
using common::put32;

// Little-endian reads; callers have checked that the bytes exist.
std::uint32_t get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return get16(bytes, at) | get16(bytes, at + 2) << 16;
}

}  // namespace

Image4::Image4(int width, int height, std::uint8_t fill)
    : m_width(std::max(width, 0)),
      m_height(std::max(height, 0)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height),
               static_cast<std::uint8_t>(fill & 0xF)) {}

std::uint8_t nearestPaletteIndex(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  std::uint8_t best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    const int dr = red - kPalette[i][0];
    const int dg = green - kPalette[i][1];
    const int db = blue - kPalette[i][2];
    const int distance = dr * dr + dg * dg + db * db;
    // Strictly smaller: on a tie the lower index, met first, stays.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint8_t>(i);
    }
  }
  return best;
}

Image4 reduceToPalette(const platform::RgbImage& picture) {
  if (picture.empty() || picture.pixels.size() < static_cast<std::size_t>(picture.width) *
                                                     static_cast<std::size_t>(picture.height) * 3) {
    return {};
  }
  Image4 image(picture.width, picture.height);
  for (int row = 0; row < picture.height; ++row) {
    const int y = picture.height - 1 - row;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* rgb = picture.at(x, row);
      image.setIndex(x, y, nearestPaletteIndex(rgb[0], rgb[1], rgb[2]));
    }
  }
  return image;
}

std::vector<std::uint8_t> encodeBmp4(const Image4& image) {
  const int width = image.empty() ? 0 : image.width();
  const int height = image.empty() ? 0 : image.height();
  const std::size_t stride = rowBytes(width);
  const std::size_t dataOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;
  const std::size_t dataSize = stride * static_cast<std::size_t>(height);

  std::vector<std::uint8_t> out;
  out.reserve(dataOffset + dataSize);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  put32(out, static_cast<std::uint32_t>(dataOffset + dataSize));
  put32(out, 0);  // two reserved words
  put32(out, static_cast<std::uint32_t>(dataOffset));
  // BITMAPINFOHEADER
  put32(out, kInfoHeaderSize);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));  // positive: bottom-up
  put16(out, 1);                                   // planes
  put16(out, 4);                                   // bits per pixel
  put32(out, 0);                                   // BI_RGB
  put32(out, static_cast<std::uint32_t>(dataSize));
  put32(out, 2835);  // 72 dpi in pixels per metre, both ways
  put32(out, 2835);
  put32(out, 16);  // colours used
  put32(out, 0);   // all important
  for (const auto& colour : kPalette) {
    out.push_back(colour[2]);
    out.push_back(colour[1]);
    out.push_back(colour[0]);
    out.push_back(0);
  }
  for (int y = 0; y < height; ++y) {
    const std::size_t rowStart = out.size();
    out.resize(rowStart + stride, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t value = image.index(x, y);
      out[rowStart + static_cast<std::size_t>(x / 2)] |=
          (x % 2 == 0) ? static_cast<std::uint8_t>(value << 4) : value;
    }
  }
  return out;
}

std::optional<Image4> decodeBmp4(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return std::nullopt;
  if (bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
  const std::uint32_t fileSize = get32(bytes, 2);
  const std::uint32_t dataOffset = get32(bytes, 10);
  const std::uint32_t infoSize = get32(bytes, 14);
  // A declared size beyond the bytes given means the file was cut short.
  if (fileSize > bytes.size()) return std::nullopt;
  // BITMAPINFOHEADER or one of its longer successors (V4: 108, V5: 124); the older 12-byte
  // core header has no 4-bit use worth supporting.
  if (infoSize < kInfoHeaderSize || infoSize > bytes.size() - kFileHeaderSize) return std::nullopt;

  const auto width = static_cast<std::int32_t>(get32(bytes, 18));
  const auto height = static_cast<std::int32_t>(get32(bytes, 22));
  const std::uint32_t planes = get16(bytes, 26);
  const std::uint32_t bitsPerPixel = get16(bytes, 28);
  const std::uint32_t compression = get32(bytes, 30);
  const std::uint32_t coloursUsed = get32(bytes, 46);
  if (planes != 1 || bitsPerPixel != 4 || compression != 0) return std::nullopt;
  if (width <= 0 || width > kMaxDimension) return std::nullopt;
  // Negative height: rows stored top-down. (Compared in 64 bits: -INT32_MIN overflows.)
  const std::int64_t rows = std::abs(static_cast<std::int64_t>(height));
  if (rows == 0 || rows > kMaxDimension) return std::nullopt;
  const bool topDown = height < 0;
  if (coloursUsed > 16) return std::nullopt;

  // The palette sits between the info header and the pixels; the pixels must not overlap it.
  const std::uint64_t paletteEnd = kFileHeaderSize + static_cast<std::uint64_t>(infoSize) +
                                   4u * (coloursUsed ? coloursUsed : 16);
  if (dataOffset < paletteEnd) return std::nullopt;
  const std::size_t stride = rowBytes(width);
  const std::uint64_t dataEnd =
      static_cast<std::uint64_t>(dataOffset) + static_cast<std::uint64_t>(stride) * rows;
  if (dataEnd > bytes.size()) return std::nullopt;

  Image4 image(width, static_cast<int>(rows));
  for (std::int64_t stored = 0; stored < rows; ++stored) {
    const std::size_t rowStart = dataOffset + static_cast<std::size_t>(stored) * stride;
    const int y = static_cast<int>(topDown ? rows - 1 - stored : stored);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t packed = bytes[rowStart + static_cast<std::size_t>(x / 2)];
      image.setIndex(x, y, (x % 2 == 0) ? packed >> 4 : packed & 0xF);
    }
  }
  return image;
}

}  // namespace watch
