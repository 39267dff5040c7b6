/*
 * Checks the embedded resources through the public lookup: names that ignore case, rejection of
 * near-miss names, the full name list and the content of each kind of resource. The BMP resources
 * are decoded with decodeBmp8 or watch::decodeBmp4 and compared with freshly drawn card art, so
 * the embedded data must match what the art functions draw now. The wave and the icon are checked
 * field by field in their headers. mustFind records a failure and yields an empty span when a name
 * is missing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "resources/card_art.h"
#include "resources/resources.h"
#include "resources/tests/reference_template.h"
#include "watch/image4.h"

namespace {

// Little-endian, which is how BMP, ICO and RIFF store their fields.
std::uint32_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t read32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

std::span<const std::uint8_t> mustFind(std::string_view name) {
  const auto bytes = resources::findResource(name);
  EXPECT_TRUE(bytes.has_value()) << name;
  // An empty span lets the calling test reach its own size assertions without reading through a
  // missing value.
  return bytes.value_or(std::span<const std::uint8_t>{});
}

// An uncompressed 8-bit BMP with a palette, decoded to RGB; asserts on anything else.
platform::RgbImage decodeBmp8(std::span<const std::uint8_t> bytes) {
  // At least the 54 header bytes and the 1024-byte palette.
  EXPECT_GE(bytes.size(), 54u + 1024u);
  // Stops before any header field is read past the end.
  if (bytes.size() < 54 + 1024) return {};
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // The offsets follow the 14-byte file header and then BITMAPINFOHEADER: file size at 2, data
  // offset at 10, width at 18, height at 22, bit count at 28, colours used at 46.
  EXPECT_EQ(read32(bytes, 2), bytes.size());
  EXPECT_EQ(read32(bytes, 14), 40u);   // BITMAPINFOHEADER
  EXPECT_EQ(read16(bytes, 26), 1u);    // planes
  EXPECT_EQ(read16(bytes, 28), 8u);    // bits per pixel
  EXPECT_EQ(read32(bytes, 30), 0u);    // uncompressed
  EXPECT_EQ(read32(bytes, 46), 256u);  // a full palette
  const auto width = static_cast<std::int32_t>(read32(bytes, 18));
  const auto height = static_cast<std::int32_t>(read32(bytes, 22));
  EXPECT_GT(height, 0) << "rows stored bottom-up";
  const std::uint32_t dataOffset = read32(bytes, 10);
  EXPECT_EQ(dataOffset, 14u + 40u + 1024u);
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  EXPECT_EQ(bytes.size(), dataOffset + stride * static_cast<std::size_t>(height));
  // Returns an empty image rather than read past the buffer when the sizes do not add up.
  if (width <= 0 || height <= 0 || bytes.size() < dataOffset + stride * height) return {};
  platform::RgbImage image(width, height);
  for (int row = 0; row < height; ++row) {
    // Rows are stored bottom-up, so picture row 0 comes from the file's last row.
    const std::size_t rowStart = dataOffset + stride * static_cast<std::size_t>(height - 1 - row);
    for (int x = 0; x < width; ++x) {
      // The palette starts at byte 54 with four bytes per entry, blue first; hence the reversed
      // copy below.
      const std::size_t entry = 54 + 4u * bytes[rowStart + static_cast<std::size_t>(x)];
      std::uint8_t* p = image.at(x, row);
      p[0] = bytes[entry + 2];
      p[1] = bytes[entry + 1];
      p[2] = bytes[entry];
    }
  }
  return image;
}

// Compares the face row by row with the same-sized area of the sheet whose top-left is (left,
// top), three bytes per pixel.
bool sameCell(const platform::RgbImage& sheet, int left, int top, const platform::RgbImage& face) {
  for (int y = 0; y < face.height; ++y) {
    if (!std::equal(face.at(0, y), face.at(0, y) + face.width * 3, sheet.at(left, top + y))) {
      return false;
    }
  }
  return true;
}

TEST(ResourcesTest, LookupIgnoresAsciiCase) {
  struct Case {
    const char* asked;
    const char* stored;
  };
  const Case cases[] = {
      {"IDB_PARTY_Ac", "IDB_PARTY_AC"}, {"idb_party_ts", "IDB_PARTY_TS"},
      {"idr_nuts", "IDR_NUTS"},         {"IdB_CaRdS", "IDB_CARDS"},
      {"IDB_BLANK", "IDB_BLANK"},       {"Idr_Foldwatch", "IDR_FOLDWATCH"},
  };
  for (const Case& c : cases) {
    const auto asked = resources::findResource(c.asked);
    const auto stored = resources::findResource(c.stored);
    ASSERT_TRUE(asked.has_value()) << c.asked;
    ASSERT_TRUE(stored.has_value()) << c.stored;
    // The same data pointer, not just equal bytes: both spellings must reach the same entry.
    EXPECT_EQ(asked->data(), stored->data()) << c.asked;
    EXPECT_EQ(asked->size(), stored->size()) << c.asked;
  }
}

TEST(ResourcesTest, UnknownNamesFindNothing) {
  using namespace std::literals;
  // Prefixes, extensions, a leading space, a trailing NUL and invalid rank or suit letters must
  // all miss, because a name has to match whole, with only ASCII case ignored.
  for (const std::string_view name :
       {""sv, "IDB_PARTY_"sv, "IDB_PARTY_1C"sv, "IDB_PARTY_ACE"sv, "IDR_NUTS.wav"sv, "IDR_NUT"sv,
        " IDR_NUTS"sv, "IDB_CARDS\0"sv, "IDB_PARTY_XS"sv, "IDB_ULTIMATE_AS"sv}) {
    EXPECT_FALSE(resources::findResource(name).has_value()) << '"' << name << '"';
  }
  // Same letters after a case change that ASCII does not know: no match.
  EXPECT_FALSE(resources::findResource("IDR_NUTS\xC3\x9F").has_value());
}

TEST(ResourcesTest, NamesListEveryResourceOnceAndEachIsFound) {
  const auto names = resources::resourceNames();
  const std::set<std::string_view> unique(names.begin(), names.end());
  EXPECT_EQ(unique.size(), names.size());
  // A build that defines FOLDWATCH_HIDDEN_RESOURCE lists one name fewer.
  EXPECT_EQ(names.size(), 2u + 52u + 2u);  // sheet, blank, templates, wave, icon
  for (const std::string_view name : names) {
    // A lower-case letter here would mean a name stored in the wrong case.
    EXPECT_TRUE(std::ranges::none_of(name, [](char c) { return c >= 'a' && c <= 'z'; })) << name;
    const auto bytes = resources::findResource(name);
    ASSERT_TRUE(bytes.has_value()) << name;
    EXPECT_FALSE(bytes->empty()) << name;
  }
}

TEST(ResourcesTest, CardSheetCellsAreTheCardFaces) {
  const platform::RgbImage sheet = decodeBmp8(mustFind("IDB_CARDS"));
  // With the cells checked below, 600 × 216 holds 15 columns (blank, ranks 2 to 14, blank) and one
  // row per suit.
  ASSERT_EQ(sheet.width, 600);
  ASSERT_EQ(sheet.height, 216);
  for (int suit = 0; suit < 4; ++suit) {
    // Suit rows run from top to bottom, kCardHeight apart.
    const int top = suit * art::kCardHeight;
    EXPECT_TRUE(sameCell(sheet, 0, top, art::blankFace())) << "blank, row " << suit;
    EXPECT_TRUE(sameCell(sheet, 14 * art::kCardWidth, top, art::blankFace()))
        << "blank, row " << suit;
    for (int rank = 2; rank <= 14; ++rank) {
      // Rank r sits in column r − 1, after the leading blank, so rank 2 starts at x = kCardWidth.
      EXPECT_TRUE(sameCell(sheet, (rank - 1) * art::kCardWidth, top, art::cardFace(rank, suit)))
          << "rank " << rank << ", suit " << suit;
    }
  }
}

TEST(ResourcesTest, BlankSlotIsGreenWithTheWhiteFrame) {
  const platform::RgbImage blank = decodeBmp8(mustFind("IDB_BLANK"));
  ASSERT_EQ(blank.width, 40);
  ASSERT_EQ(blank.height, 54);
  int white = 0;
  for (int y = 0; y < blank.height; ++y) {
    for (int x = 0; x < blank.width; ++x) {
      // The outermost ring of pixels is not part of the frame and must be green like the inside.
      const bool ring = x == 0 || y == 0 || x == 39 || y == 53;
      // One pixel in from the edge: 4 rows at the top (1..4), 2 at the bottom (51..52),
      // 2 columns at each side (1..2, 37..38).
      const bool frame = !ring && (y <= 4 || y >= 51 || x <= 2 || x >= 37);
      const std::uint8_t* p = blank.at(x, y);
      const std::array<std::uint8_t, 3> actual = {p[0], p[1], p[2]};
      const std::array<std::uint8_t, 3> expected = frame
                                                       ? std::array<std::uint8_t, 3>{255, 255, 255}
                                                       : std::array<std::uint8_t, 3>{51, 102, 51};
      EXPECT_EQ(actual, expected) << "at " << x << "," << y;
      white += frame;
    }
  }
  // Six full rows of 38 pixels (x from 1 to 38) give 228, and 4 side columns over rows 5 to 50
  // give 46 × 4 = 184; 412 in all.
  EXPECT_EQ(white, 38 * 6 + 46 * 4);
}

TEST(ResourcesTest, NutsWaveHasTheExactHeaderAndAudibleSamples) {
  const auto wave = mustFind("IDR_NUTS");
  // A 44-byte header and 8650 samples; 8650 is even, so there is no pad byte.
  ASSERT_EQ(wave.size(), 8694u);
  const std::uint8_t expected[44] = {
      'R',  'I',  'F', 'F', 0xEE, 0x21, 0,   0,                 // 8686
      'W',  'A',  'V', 'E', 'f',  'm',  't', ' ', 16, 0, 0, 0,  // format chunk size
      1,    0,    1,   0,                                       // PCM, one channel
      0x11, 0x2B, 0,   0,                                       // 11025 samples per second
      0x11, 0x2B, 0,   0,                                       // 11025 bytes per second
      1,    0,    8,   0,                                       // block align 1, 8 bits
      'd',  'a',  't', 'a', 0xCA, 0x21, 0,   0,                 // 8650
  };
  for (std::size_t i = 0; i < 44; ++i) EXPECT_EQ(wave[i], expected[i]) << "byte " << i;

  const auto samples = wave.subspan(44);
  // Unsigned 8-bit samples: 128 is silence, and 0 or 255 would mean clipping.
  const auto [low, high] = std::ranges::minmax(samples);
  EXPECT_GT(high - low, 100) << "a chime that can be heard";
  EXPECT_GT(low, 0) << "no clipping";
  EXPECT_LT(high, 255) << "no clipping";
  // Fades at both ends: no click where playback starts or stops.
  EXPECT_NEAR(samples.front(), 128, 4);
  EXPECT_NEAR(samples.back(), 128, 4);
}

TEST(ResourcesTest, IconIsOne32BitImageOf32By32) {
  const auto icon = mustFind("IDR_FOLDWATCH");
  // The 6-byte header, a 16-byte directory entry and the 40-byte info header.
  ASSERT_GE(icon.size(), 22u + 40u);
  EXPECT_EQ(read16(icon, 0), 0u);
  EXPECT_EQ(read16(icon, 2), 1u);  // icon
  EXPECT_EQ(read16(icon, 4), 1u);  // one image
  // The directory entry starts at byte 6: width, then height, with bits per pixel at 12, size at
  // 14 and offset at 18.
  EXPECT_EQ(icon[6], 32);
  EXPECT_EQ(icon[7], 32);
  EXPECT_EQ(read16(icon, 12), 32u);  // bits per pixel
  const std::uint32_t size = read32(icon, 14);
  const std::uint32_t offset = read32(icon, 18);
  // The image follows directly after the one directory entry.
  EXPECT_EQ(offset, 22u);
  EXPECT_EQ(offset + size, icon.size());
  // Colour rows and AND-mask rows counted together in the image's own header.
  EXPECT_EQ(read32(icon, offset + 4), 32u);
  EXPECT_EQ(read32(icon, offset + 8), 64u);
  EXPECT_EQ(read16(icon, offset + 14), 32u);
  // The header, 32 × 32 BGRA pixels and a mask of 32 rows of 4 bytes: 4264 bytes.
  EXPECT_EQ(size, 40u + 32u * 32u * 4u + 32u * 4u);
}

TEST(ResourcesTest, AceOfSpadesTemplateIsTheReference) {
  const auto bytes = mustFind("IDB_PARTY_AS");
  ASSERT_GE(bytes.size(), 30u);
  // The bit count of 4 sits at byte 28 of the BMP.
  EXPECT_EQ(read16(bytes, 28), 4u);
  EXPECT_GT(static_cast<std::int32_t>(read32(bytes, 22)), 0) << "rows stored bottom-up";
  const auto image = watch::decodeBmp4(bytes);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width(), 5);
  ASSERT_EQ(image->height(), 24);
  for (int row = 0; row < 24; ++row) {
    std::string actual;
    for (int x = 0; x < 5; ++x) actual += "0123456789abcdef"[image->index(x, 23 - row)];
    EXPECT_EQ(actual, reference::kAceOfSpades[static_cast<std::size_t>(row)]) << "y = " << 23 - row;
  }
}

TEST(ResourcesTest, TemplatesAreTheReducedCornerStrips) {
  // The test's own rank and suit letters, so the naming is checked apart from cards::kRankChars.
  constexpr char kRanks[] = "23456789TJQKA";
  constexpr char kSuits[] = "CDHS";
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      const std::string name = std::string("IDB_PARTY_") + kRanks[rank - 2] + kSuits[suit];
      const auto bytes = mustFind(name);
      ASSERT_GE(bytes.size(), 30u) << name;
      EXPECT_EQ(read16(bytes, 28), 4u) << name;
      const auto image = watch::decodeBmp4(bytes);
      ASSERT_TRUE(image.has_value()) << name;
      // The embedded template must equal a fresh reduction of the current art, so any change to
      // the art fails here until the resources are generated again.
      EXPECT_EQ(*image, watch::reduceToPalette(art::cornerStrip(art::cardFace(rank, suit))))
          << name;
      std::set<int> used;
      for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) used.insert(image->index(x, y));
      }
      for (const int index : used) {
        // The same index set that the art tests allow.
        EXPECT_TRUE(index == 0 || index == 7 || index == 8 || index == 9 || index == 15)
            << name << " uses index " << index;
      }
    }
  }
}

}  // namespace
