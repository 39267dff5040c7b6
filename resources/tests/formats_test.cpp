/*
 * Tests the generator's encoders by reading their output back. The checksums are checked on known
 * inputs and against a 64-bit reference loop. unpackPng is a minimal reader: it checks the
 * signature, the chunk order and CRCs, the zlib header, each stored block's length pair and the
 * Adler-32 trailer, then returns the raw scan lines so the PNG tests can compare them with the
 * input pixels. The BMP and WAVE tests check the colour limit and the padding of odd-length data.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "resources/generator/formats.h"

namespace {

// Views the characters as bytes without copying, so the text must outlive the span.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::uint32_t readBig32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) << 24 |
         static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

TEST(FormatsTest, ChecksumsOfKnownInputs) {
  EXPECT_EQ(resgen::crc32(bytesOf("123456789")), 0xCBF43926u);
  // For empty input the two inversions cancel, so CRC-32 gives 0; Adler-32 is left with b = 0 and
  // a = 1, which is 1.
  EXPECT_EQ(resgen::crc32(bytesOf("")), 0u);
  EXPECT_EQ(resgen::adler32(bytesOf("Wikipedia")), 0x11E60398u);
  EXPECT_EQ(resgen::adler32(bytesOf("")), 1u);
  // Long enough for the sums to wrap past the modulus.
  const std::vector<std::uint8_t> ones(100000, 0xFF);
  // An independent reference with 64-bit sums and the modulus at every step; with 0xFF bytes, a
  // first passes 65521 after 257 bytes.
  std::uint64_t a = 1, b = 0;
  for (const std::uint8_t byte : ones) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(resgen::adler32(ones), static_cast<std::uint32_t>(b << 16 | a));
}

// Walks the chunks of a PNG file, checks each CRC and unpacks the stored deflate blocks of
// the image data; returns the scan lines (each with its filter byte).
std::vector<std::uint8_t> unpackPng(std::span<const std::uint8_t> png, int& width, int& height,
                                    int& colourType) {
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() >= 8 && std::equal(signature, signature + 8, png.begin()));
  std::vector<std::uint8_t> zlib;
  std::vector<std::string> order;
  // Each chunk is 12 bytes of framing plus its data; the loop stops when fewer than 12 bytes
  // remain.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = readBig32(png, at);
    // The CRC input is the type and data, starting 4 bytes past the length field.
    const auto typeAndData = png.subspan(at + 4, 4 + length);
    EXPECT_EQ(resgen::crc32(typeAndData), readBig32(png, at + 8 + length));
    const std::string type(typeAndData.begin(), typeAndData.begin() + 4);
    order.push_back(type);
    const auto data = typeAndData.subspan(4);
    if (type == "IHDR") {
      width = static_cast<int>(readBig32(data, 0));
      height = static_cast<int>(readBig32(data, 4));
      EXPECT_EQ(data[8], 8);
      colourType = data[9];
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), data.begin(), data.end());
    }
    // Skips the length, type, data and CRC.
    at += 12 + length;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

  std::vector<std::uint8_t> raw;
  EXPECT_GE(zlib.size(), 2u + 5u + 4u);
  // The header's 16-bit value must be a multiple of 31: 0x7801 = 30721 = 31 × 991.
  EXPECT_EQ((zlib[0] << 8 | zlib[1]) % 31, 0) << "zlib header check bits";
  std::size_t at = 2;
  bool last = false;
  while (!last && at + 5 <= zlib.size()) {
    // Bit 0 is BFINAL, and the bits above it must be zero for a stored block.
    last = zlib[at] & 1;
    EXPECT_EQ(zlib[at] >> 1, 0) << "stored block";
    const std::size_t length = zlib[at + 1] | zlib[at + 2] << 8;
    // NLEN must be the 16-bit complement of LEN.
    EXPECT_EQ(length ^ 0xFFFF, static_cast<std::size_t>(zlib[at + 3] | zlib[at + 4] << 8));
    raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(at + 5),
               zlib.begin() + static_cast<std::ptrdiff_t>(at + 5 + length));
    at += 5 + length;
  }
  EXPECT_TRUE(last);
  // After the final block, exactly the 4-byte Adler-32 must remain.
  EXPECT_EQ(at + 4, zlib.size());
  EXPECT_EQ(resgen::adler32(raw), readBig32(zlib, at));
  return raw;
}

TEST(FormatsTest, PngHoldsThePixelsInStoredBlocks) {
  // 200 x 120 RGB is more than one stored block (at most 65535 bytes) can take.
  for (const auto& [width, height] : {std::pair{1, 1}, {3, 2}, {200, 120}}) {
    platform::RgbImage picture(width, height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
      // Byte values change with position, wrapping modulo 256, so a shifted or swapped byte shows
      // up.
      picture.pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    int w = 0, h = 0, type = -1;
    const auto raw = unpackPng(resgen::encodePng(picture), w, h, type);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_EQ(type, 2);
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < height; ++y) {
      // Filter byte 0 before each line, as the encoder writes it.
      expected.push_back(0);
      expected.insert(expected.end(), picture.at(0, y), picture.at(0, y) + width * 3);
    }
    EXPECT_EQ(raw, expected) << width << " x " << height;
  }
}

TEST(FormatsTest, PngWithAlpha) {
  resgen::RgbaImage picture{2, 1, {1, 2, 3, 0, 4, 5, 6, 255}};
  int w = 0, h = 0, type = -1;
  const auto raw = unpackPng(resgen::encodePng(picture), w, h, type);
  EXPECT_EQ(type, 6);
  // Filter byte 0, then both RGBA pixels unchanged, alpha included.
  EXPECT_EQ(raw, (std::vector<std::uint8_t>{0, 1, 2, 3, 0, 4, 5, 6, 255}));
}

TEST(FormatsTest, Bmp8RefusesMoreThan256Colours) {
  platform::RgbImage picture(257, 1);
  // Red runs 0 to 255 across x, and at x = 256 red wraps to 0 with green 1, so all 257 pixels
  // differ.
  for (int x = 0; x < 257; ++x)
    picture.at(x, 0)[0] = static_cast<std::uint8_t>(x), picture.at(x, 0)[1] = x > 255;
  EXPECT_FALSE(resgen::encodeBmp8(picture).has_value());
  picture.at(256, 0)[0] = 0;  // back to 256 colours
  picture.at(256, 0)[1] = 0;
  EXPECT_TRUE(resgen::encodeBmp8(picture).has_value());
  // An empty picture also gives nothing.
  EXPECT_FALSE(resgen::encodeBmp8(platform::RgbImage{}).has_value());
}

TEST(FormatsTest, WavePadsAnOddDataChunk) {
  const std::vector<std::uint8_t> samples = {128, 130, 126};
  const auto wave = resgen::encodeWave8(samples, 8000);
  // A 44-byte header, the 3 samples and one pad byte.
  ASSERT_EQ(wave.size(), 44u + 4u);
  EXPECT_EQ(wave[4], 40);  // RIFF size: everything after it, pad byte included
  EXPECT_EQ(wave[40], 3);  // data size: the samples only
  EXPECT_EQ(wave[47], 0);
}

}  // namespace
