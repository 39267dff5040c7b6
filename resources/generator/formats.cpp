/*
 * Builds complete BMP, PNG, ICO and WAVE file images in memory. Each encoder appends to one
 * growing vector through the put helpers, so the order of calls in a function is the file's byte
 * order. put16 and put32 write the little-endian fields of BMP, ICO, RIFF and deflate blocks, and
 * put32BigEndian writes the PNG fields. Both encodePng overloads go through encodePngRaw, which
 * wraps filtered scan lines in a zlib stream of stored blocks closed by adler32, then frames it in
 * chunks checked by crc32. putInfoHeader is shared by the BMP and ICO encoders.
 */
#include "resources/generator/formats.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "common/little_endian.h"

namespace resgen {

namespace {

using common::put16;
using common::put32;

// Writes the most significant byte first, as PNG lengths, IHDR sizes, chunk CRCs and the zlib
// Adler-32 trailer need; the IHDR length 13 comes out as 00 00 00 0D.
void put32BigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A byte at a time: GCC 12's -O3 misreads a range insert into a fresh vector as an overflow.
void putText(std::vector<std::uint8_t>& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

// BITMAPINFOHEADER of an uncompressed bottom-up image.
void putInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bitsPerPixel,
                   std::uint32_t imageSize, std::uint32_t coloursUsed) {
  // This header's own size; with the 14-byte file header before it, whatever follows starts at
  // byte 54.
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(width));
  put32(out, static_cast<std::uint32_t>(height));
  put16(out, 1);  // planes
  put16(out, static_cast<std::uint32_t>(bitsPerPixel));
  put32(out, 0);  // BI_RGB
  put32(out, imageSize);
  put32(out, 2835);  // 72 dpi in pixels per metre, both ways
  put32(out, 2835);
  // 256 for the 8-bit BMP; 0 for the icon, whose 32-bit pixels have no palette.
  put32(out, coloursUsed);
  // Important colours: 0 counts every colour as important.
  put32(out, 0);
}

// Entry n is n run through eight shift-and-xor steps, so crc32 can fold in a whole byte with one
// lookup.
std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    // This is the reflected form: the low bit is tested and the register shifts right, matching
    // crc32's use of the low byte as the index.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// Appends one chunk: a 4-byte big-endian data length, the 4-byte type, the data, then the CRC.
void putChunk(std::vector<std::uint8_t>& out, std::string_view type,
              std::span<const std::uint8_t> data) {
  put32BigEndian(out, static_cast<std::uint32_t>(data.size()));
  // Saved before the type is appended, so the CRC span starts at the type and runs to the end of
  // the data; IEND, with no data, gets a CRC over its four type bytes only.
  const std::size_t typeAt = out.size();
  putText(out, type);
  out.insert(out.end(), data.begin(), data.end());
  // The CRC covers the chunk type and its data, not the length.
  put32BigEndian(out, crc32(std::span(out).subspan(typeAt)));
}

// Scan lines with filter type 0 in front of each, wrapped in a zlib stream of stored blocks.
std::vector<std::uint8_t> encodePngRaw(int width, int height, int channels,
                                       std::span<const std::uint8_t> pixels) {
  // Bytes per scan line without the filter byte: a 200-pixel-wide RGB line is 600.
  const std::size_t lineBytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> raw;
  // Each line gains one filter byte, so 200 × 120 RGB gives 601 × 120 = 72120 raw bytes.
  raw.reserve((lineBytes + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    // The caller's pixels must hold height × lineBytes bytes, rows from the top; row y starts at y
    // × lineBytes.
    const auto line = pixels.subspan(static_cast<std::size_t>(y) * lineBytes, lineBytes);
    raw.insert(raw.end(), line.begin(), line.end());
  }

  std::vector<std::uint8_t> zlib = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
  constexpr std::size_t kMaxStored = 65535;       // a stored block's length is 16 bits
  std::size_t at = 0;
  // A do/while loop, so an empty raw buffer (height 0) still gets one final block of length 0.
  do {
    // The 72120-byte example splits into blocks of 65535 and 6585 bytes, and only the second is
    // marked final.
    const std::size_t length = std::min(kMaxStored, raw.size() - at);
    const bool last = at + length == raw.size();
    zlib.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00
    put16(zlib, static_cast<std::uint32_t>(length));
    // NLEN, the one's complement of LEN, which a decoder checks against it.
    put16(zlib, static_cast<std::uint32_t>(~length & 0xFFFF));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  // Adler-32 is taken over the uncompressed bytes only, not over the block framing.
  put32BigEndian(zlib, adler32(raw));

  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put32BigEndian(header, static_cast<std::uint32_t>(width));
  put32BigEndian(header, static_cast<std::uint32_t>(height));
  header.push_back(8);                      // bits per channel
  // The only channel counts passed are 3 and 4, one from each encodePng overload.
  header.push_back(channels == 4 ? 6 : 2);  // colour type: RGBA or RGB
  header.insert(header.end(), {0, 0, 0});   // deflate, adaptive filtering, no interlace
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", zlib);
  // IEND carries no data, so its chunk is 12 bytes: length 0, type and CRC.
  putChunk(out, "IEND", {});
  return out;
}

}  // namespace

// Un-inverts the incoming crc, folds in each byte low byte first, then inverts the result, so
// passing an earlier result as crc continues one checksum across several pieces; for empty input,
// 0 in gives 0 out.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc) {
  // Built once on the first call and reused after that.
  static const std::array<std::uint32_t, 256> kTable = makeCrcTable();
  std::uint32_t c = crc ^ 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) c = kTable[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : bytes) {
    // a is 1 plus the byte sum and b is the sum of every a, both modulo 65521, the largest prime
    // below 2^16; reducing at every step keeps both below 65521, so b + a cannot overflow 32 bits.
    a = (a + byte) % kModulus;
    b = (b + a) % kModulus;
  }
  // b goes in the high half and a in the low half, so empty input gives 0x00000001.
  return b << 16 | a;
}

std::optional<std::vector<std::uint8_t>> encodeBmp8(const platform::RgbImage& picture) {
  if (picture.empty()) return std::nullopt;
  // std::map keeps the colours sorted, so palette indexes follow ascending RGB order and the same
  // picture always yields the same bytes.
  std::map<std::array<std::uint8_t, 3>, std::uint8_t> indexOf;
  // Three bytes per pixel; emplace ignores a colour that is already present.
  for (std::size_t i = 0; i + 2 < picture.pixels.size(); i += 3) {
    indexOf.emplace(std::array{picture.pixels[i], picture.pixels[i + 1], picture.pixels[i + 2]}, 0);
    // Checked after each insertion, so the scan stops at the 257th distinct colour.
    if (indexOf.size() > 256) return std::nullopt;
  }
  std::uint8_t next = 0;
  // Indexes 0 to 255 are assigned in map order; with exactly 256 colours, next wraps to 0 after
  // the last one and is not read again.
  for (auto& [colour, index] : indexOf) index = next++;

  // BMP rows are padded to a multiple of 4 bytes: width 5 gives stride 8, and width 600 stays 600.
  const std::size_t stride = (static_cast<std::size_t>(picture.width) + 3) / 4 * 4;
  const std::size_t imageSize = stride * static_cast<std::size_t>(picture.height);
  // The 14-byte file header, the 40-byte info header and 256 four-byte palette entries put the
  // pixel data at byte 1078.
  const std::size_t dataOffset = 14 + 40 + 256 * 4;
  std::vector<std::uint8_t> out;
  out.reserve(dataOffset + imageSize);
  putText(out, "BM");
  put32(out, static_cast<std::uint32_t>(dataOffset + imageSize));
  // Two reserved 16-bit fields, both zero.
  put32(out, 0);
  put32(out, static_cast<std::uint32_t>(dataOffset));
  putInfoHeader(out, picture.width, picture.height, 8, static_cast<std::uint32_t>(imageSize), 256);
  // Unused entries stay black, so there are always 256 entries, matching the coloursUsed written
  // above.
  std::vector<std::array<std::uint8_t, 3>> palette(256, {0, 0, 0});
  for (const auto& [colour, index] : indexOf) palette[index] = colour;
  for (const auto& colour : palette) {
    // Each palette entry is blue, green, red, then a zero byte.
    out.insert(out.end(), {colour[2], colour[1], colour[0], 0});
  }
  // The last picture row is written first because a positive height means bottom-up; resize leaves
  // the padding bytes zero.
  for (int row = picture.height - 1; row >= 0; --row) {
    const std::size_t rowStart = out.size();
    out.resize(rowStart + stride, 0);
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* rgb = picture.at(x, row);
      // at() finds every colour, because the first loop inserted each pixel's colour.
      out[rowStart + static_cast<std::size_t>(x)] = indexOf.at({rgb[0], rgb[1], rgb[2]});
    }
  }
  return out;
}

std::vector<std::uint8_t> encodePng(const platform::RgbImage& picture) {
  return encodePngRaw(picture.width, picture.height, 3, picture.pixels);
}

std::vector<std::uint8_t> encodePng(const RgbaImage& picture) {
  return encodePngRaw(picture.width, picture.height, 4, picture.pixels);
}

std::vector<std::uint8_t> encodeIco(const RgbaImage& picture) {
  const auto width = static_cast<std::size_t>(picture.width);
  const auto height = static_cast<std::size_t>(picture.height);
  const std::size_t colourBytes = width * height * 4;
  // One mask bit per pixel, with rows padded to 4 bytes: width 32 gives (32 + 31) / 32 × 4 = 4
  // bytes per row.
  const std::size_t maskStride = (width + 31) / 32 * 4;
  // Info header, BGRA pixels and mask: for 32 × 32 that is 40 + 4096 + 128 = 4264 bytes.
  const std::size_t imageBytes = 40 + colourBytes + maskStride * height;

  std::vector<std::uint8_t> out;
  put16(out, 0);  // reserved
  put16(out, 1);  // type: icon
  put16(out, 1);  // one image
  // Directory entry; a size of 256 would be written as 0.
  out.push_back(static_cast<std::uint8_t>(width));
  out.push_back(static_cast<std::uint8_t>(height));
  out.push_back(0);  // no palette
  out.push_back(0);
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(out, static_cast<std::uint32_t>(imageBytes));
  // The image starts after the 6-byte file header and the one 16-byte directory entry.
  put32(out, 6 + 16);
  // The image's header counts the colour and mask rows together: twice the height.
  putInfoHeader(out, picture.width, picture.height * 2, 32,
                static_cast<std::uint32_t>(imageBytes - 40), 0);
  // Unsigned countdown: the condition tests row and then decrements it, visiting height − 1 down
  // to 0, bottom-up as the positive height needs.
  for (std::size_t row = height; row-- > 0;) {
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t* p = &picture.pixels[(row * width + x) * 4];
      // Stored as blue, green, red, alpha.
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (std::size_t row = height; row-- > 0;) {
    const std::size_t rowStart = out.size();
    out.resize(rowStart + maskStride, 0);
    for (std::size_t x = 0; x < width; ++x) {
      if (picture.pixels[(row * width + x) * 4 + 3] == 0) {
        // The most significant bit is the leftmost pixel: x = 9 sets bit 0x40 of the row's byte 1.
        out[rowStart + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> encodeWave8(std::span<const std::uint8_t> samples,
                                      std::uint32_t samplesPerSecond) {
  const auto dataSize = static_cast<std::uint32_t>(samples.size());
  std::vector<std::uint8_t> out;
  putText(out, "RIFF");
  // This comes to 36 + samples + pad: 8650 samples give 8686, and 3 samples give 40.
  put32(out, 4 + 8 + 16 + 8 + dataSize + dataSize % 2);  // everything after this field
  putText(out, "WAVE");
  putText(out, "fmt ");
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, samplesPerSecond);
  put32(out, samplesPerSecond);  // bytes per second: one byte per sample
  put16(out, 1);                 // block align
  put16(out, 8);                 // bits per sample
  putText(out, "data");
  // The data size leaves out the pad byte.
  put32(out, dataSize);
  out.insert(out.end(), samples.begin(), samples.end());
  if (dataSize % 2 == 1) out.push_back(0);  // chunks are padded to even length
  return out;
}

}  // namespace resgen
