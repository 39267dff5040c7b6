#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "watch/image4.h"

namespace watch {
namespace {

TEST(NearestPaletteIndexTest, PicksTheNearestColourAndTheLowerIndexOnATie) {
  struct Case {
    std::uint8_t red, green, blue;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {255, 255, 255, 15},
      {192, 192, 192, 7},
      {128, 128, 128, 8},
      {255, 0, 0, 9},
      {51, 102, 51, 2},  // the table green: nearer (0, 128, 0) than black or grey
      {200, 30, 30, 9},  // a dark card red
      {150, 20, 20, 1},
      {224, 224, 224, 15},  // 32 from silver, 31 from white
      {223, 223, 223, 7},   // 31 from silver, 32 from white
      {96, 96, 96, 8},
      {95, 95, 95, 8},  // 33 from grey, 95 from black
      // Ties go to the lower index.
      {160, 160, 160, 7},  // 32 from silver (7) and from grey (8)
      {64, 0, 0, 0},       // 64 from black (0) and from dark red (1)
      {64, 64, 0, 0},      // equally far from 0, 1, 2 and 3
      {128, 64, 0, 1},     // dark red (1) and olive (3)
      {0, 64, 128, 4},     // navy (4) and teal (6)
      {255, 128, 0, 3},    // olive (3) and yellow (11) both 127^2 away, red (9) 128^2
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "rgb " << int{c.red} << ", " << int{c.green} << ", " << int{c.blue});
    EXPECT_EQ(int{nearestPaletteIndex(c.red, c.green, c.blue)}, c.expected);
  }
}

TEST(NearestPaletteIndexTest, EveryPaletteColourMapsToItself) {
  for (std::size_t i = 0; i < kPalette.size(); ++i) {
    EXPECT_EQ(nearestPaletteIndex(kPalette[i][0], kPalette[i][1], kPalette[i][2]), i);
  }
}

TEST(ReduceToPaletteTest, KeepsTheSizeAndTurnsRowsBottomUp) {
  platform::RgbImage picture(3, 2, 255, 255, 255);
  // Top-left black, bottom-right red.
  picture.at(0, 0)[0] = picture.at(0, 0)[1] = picture.at(0, 0)[2] = 0;
  picture.at(2, 1)[1] = picture.at(2, 1)[2] = 0;
  const Image4 image = reduceToPalette(picture);
  ASSERT_EQ(image.width(), 3);
  ASSERT_EQ(image.height(), 2);
  EXPECT_EQ(image.index(0, 1), 0);  // top row is y = 1
  EXPECT_EQ(image.index(2, 0), 9);
  EXPECT_EQ(image.index(1, 0), 15);
  EXPECT_EQ(image.index(1, 1), 15);
  EXPECT_TRUE(reduceToPalette(platform::RgbImage()).empty());
}

Image4 randomImage(int width, int height, std::mt19937& rng) {
  Image4 image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.setIndex(x, y, static_cast<std::uint8_t>(rng() & 0xF));
  }
  return image;
}

std::uint32_t read32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void write32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(EncodeBmp4Test, WritesTheHeadersPaletteAndPackedRowsBottomUp) {
  // 3 x 2: bottom row 1 2 3, top row 4 5 6.
  Image4 image(3, 2);
  for (int i = 0; i < 6; ++i) image.setIndex(i % 3, i / 3, static_cast<std::uint8_t>(i + 1));
  const auto bytes = encodeBmp4(image);
  ASSERT_EQ(bytes.size(), 14u + 40 + 64 + 2 * 4);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(read32(bytes, 2), bytes.size());
  EXPECT_EQ(read32(bytes, 10), 118u);  // pixel data offset
  EXPECT_EQ(read32(bytes, 14), 40u);
  EXPECT_EQ(read32(bytes, 18), 3u);
  EXPECT_EQ(read32(bytes, 22), 2u);  // positive: bottom-up
  EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);
  EXPECT_EQ(bytes[28] | bytes[29] << 8, 4);
  EXPECT_EQ(read32(bytes, 30), 0u);
  // Palette quads are blue, green, red, 0.
  for (std::size_t i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bytes[54 + 4 * i], kPalette[i][2]);
    EXPECT_EQ(bytes[55 + 4 * i], kPalette[i][1]);
    EXPECT_EQ(bytes[56 + 4 * i], kPalette[i][0]);
    EXPECT_EQ(bytes[57 + 4 * i], 0);
  }
  // The left pixel in the high nibble; each row padded to 4 bytes with zeros.
  const std::vector<std::uint8_t> pixels(bytes.begin() + 118, bytes.end());
  EXPECT_EQ(pixels, (std::vector<std::uint8_t>{0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}));
}

TEST(EncodeBmp4Test, TemplateSizeFileIs214Bytes) {
  EXPECT_EQ(encodeBmp4(Image4(5, 24, 15)).size(), 14u + 40 + 64 + 24 * 4);
}

TEST(DecodeBmp4Test, RoundTripsEveryWidthAcrossTheRowPadding) {
  std::mt19937 rng(20240611);
  SCOPED_TRACE("seed 20240611");
  for (int width = 1; width <= 17; ++width) {
    for (int height : {1, 2, 24, 37}) {
      SCOPED_TRACE(testing::Message() << width << " x " << height);
      const Image4 image = randomImage(width, height, rng);
      const auto decoded = decodeBmp4(encodeBmp4(image));
      ASSERT_TRUE(decoded.has_value());
      EXPECT_EQ(*decoded, image);
    }
  }
}

TEST(DecodeBmp4Test, ReadsTopDownRows) {
  std::mt19937 rng(7);
  const Image4 image = randomImage(5, 4, rng);
  auto bytes = encodeBmp4(image);
  // Reverse the stored rows and make the height negative.
  const std::size_t stride = 4;
  std::vector<std::uint8_t> rows(bytes.begin() + 118, bytes.end());
  for (std::size_t r = 0; r < 4; ++r) {
    std::copy(rows.begin() + r * stride, rows.begin() + (r + 1) * stride,
              bytes.begin() + 118 + (3 - r) * stride);
  }
  write32(bytes, 22, static_cast<std::uint32_t>(-4));
  const auto decoded = decodeBmp4(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, image);
}

TEST(DecodeBmp4Test, AcceptsALongerInfoHeaderAndAShortPalette) {
  std::mt19937 rng(8);
  const Image4 image = randomImage(6, 3, rng);
  auto bytes = encodeBmp4(image);
  // A V5 header (124 bytes): 84 more bytes after the 40, the palette and pixels move along.
  bytes.insert(bytes.begin() + 54, 84, 0);
  write32(bytes, 14, 124);
  write32(bytes, 10, 118 + 84);
  write32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  auto decoded = decodeBmp4(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, image);

  // Two colours declared, pixels right after them; indexes are kept as stored.
  auto shortPalette = encodeBmp4(image);
  shortPalette.erase(shortPalette.begin() + 54 + 8, shortPalette.begin() + 118);
  write32(shortPalette, 46, 2);
  write32(shortPalette, 10, 54 + 8);
  write32(shortPalette, 2, static_cast<std::uint32_t>(shortPalette.size()));
  decoded = decodeBmp4(shortPalette);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(*decoded, image);
}

TEST(DecodeBmp4Test, RejectsMalformedHeaders) {
  std::mt19937 rng(9);
  const auto good = encodeBmp4(randomImage(5, 24, rng));
  ASSERT_TRUE(decodeBmp4(good).has_value());
  struct Case {
    const char* what;
    std::size_t at;
    int width;  // 2 or 4 bytes
    std::uint32_t value;
  };
  const Case cases[] = {
      {"magic", 0, 2, 'B' | 'A' << 8},
      {"file size beyond the data", 2, 4, 215},
      {"pixel offset inside the palette", 10, 4, 117},
      {"pixel offset past the end", 10, 4, 119},
      {"pixel offset huge", 10, 4, 0xFFFFFFF0u},
      {"core header", 14, 4, 12},
      {"info header past the end", 14, 4, 4000},
      {"info header huge", 14, 4, 0xFFFFFFFFu},
      {"width 0", 18, 4, 0},
      {"width negative", 18, 4, static_cast<std::uint32_t>(-5)},
      {"width huge", 18, 4, 0x7FFFFFFFu},
      {"width one more than stored", 18, 4, 9},  // needs 8 bytes a row, 4 are stored
      {"height 0", 22, 4, 0},
      {"height one more than stored", 22, 4, 25},
      {"height most negative", 22, 4, 0x80000000u},
      {"height huge", 22, 4, 0x7FFFFFFFu},
      {"planes", 26, 2, 2},
      {"8 bits", 28, 2, 8},
      {"1 bit", 28, 2, 1},
      {"RLE4", 30, 4, 2},
      {"bit fields", 30, 4, 3},
      {"17 colours", 46, 4, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    if (c.width == 2) {
      bytes[c.at] = static_cast<std::uint8_t>(c.value);
      bytes[c.at + 1] = static_cast<std::uint8_t>(c.value >> 8);
    } else {
      write32(bytes, c.at, c.value);
    }
    EXPECT_FALSE(decodeBmp4(bytes).has_value());
  }
}

TEST(DecodeBmp4Test, RejectsEveryTruncation) {
  std::mt19937 rng(10);
  auto bytes = encodeBmp4(randomImage(7, 5, rng));
  for (bool declaredSize : {true, false}) {
    // Without the declared file size the pixel data's own extent must catch the cut.
    if (!declaredSize) write32(bytes, 2, 0);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      SCOPED_TRACE(testing::Message() << "length " << length << " declared " << declaredSize);
      // A copy of exactly `length` bytes, so the sanitizer sees any read past it.
      const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + length);
      EXPECT_FALSE(decodeBmp4(cut).has_value());
    }
  }
}

TEST(DecodeBmp4Test, SurvivesRandomDamage) {
  const unsigned seed = 424242;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 rng(seed);
  const auto good = encodeBmp4(randomImage(9, 6, rng));
  int decoded = 0;
  for (int round = 0; round < 20000; ++round) {
    auto bytes = good;
    const int damage = 1 + static_cast<int>(rng() % 4);
    for (int d = 0; d < damage; ++d) {
      // Mostly the headers, where the fields live.
      const std::size_t at = rng() % 2 ? rng() % 70 : rng() % bytes.size();
      bytes[at] = static_cast<std::uint8_t>(rng());
    }
    bytes.resize(rng() % 8 == 0 ? rng() % (bytes.size() + 1) : bytes.size());
    const auto image = decodeBmp4(bytes);
    if (image) {
      ++decoded;
      EXPECT_FALSE(image->empty());
      EXPECT_LE(static_cast<std::size_t>(image->width()) * image->height(), bytes.size() * 2);
    }
  }
  // Damage to unchecked fields and pixels still decodes: the loop exercised both paths.
  EXPECT_GT(decoded, 0);

  for (int round = 0; round < 5000; ++round) {
    std::vector<std::uint8_t> noise(rng() % 300);
    for (auto& b : noise) b = static_cast<std::uint8_t>(rng());
    if (noise.size() >= 2 && rng() % 2) noise[0] = 'B', noise[1] = 'M';
    decodeBmp4(noise);
  }
}

}  // namespace
}  // namespace watch
