/*
 * Reads an in-memory RIFF/WAVE file by checking its 12-byte header, then walking the chunks that
 * lie inside the RIFF size it declares. The first "fmt " chunk is parsed and checked as a PCM
 * layout, and the first "data" chunk after it is returned as a view into the caller's bytes. The
 * little-endian readers and hasId read without bounds checks, so readWave checks every offset
 * before calling them. Every failure goes through refuse, which builds a result with no wave and a
 * prefixed reason.
 */
#include "platform/wave_format.h"

#include <cstddef>
#include <string_view>

namespace platform {
namespace {

// The file's first 12 bytes are this header plus the "WAVE" id, so the first chunk starts at
// offset 12.
constexpr std::size_t kChunkHeaderBytes = 8;  // four-letter id + 32-bit size
constexpr std::size_t kPcmFormatBytes = 16;   // the fields of a PCM "fmt " chunk
constexpr std::uint16_t kPcmFormatTag = 1;
// Far above any rate a sound card plays; a larger value is a damaged header.
constexpr std::uint32_t kMaxSampleRate = 384000;

std::uint16_t readU16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::uint32_t readU32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The caller must ensure at + id.size() lies inside bytes; the length checks before each call
// guarantee it.
bool hasId(std::span<const std::uint8_t> bytes, std::size_t at, std::string_view id) {
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (bytes[at + i] != static_cast<std::uint8_t>(id[i])) return false;
  }
  return true;
}

WaveReadResult refuse(std::string reason) { return {std::nullopt, "bad wave: " + reason}; }

}  // namespace

WaveReadResult readWave(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kChunkHeaderBytes + 4 || !hasId(bytes, 0, "RIFF") ||
      !hasId(bytes, 8, "WAVE")) {
    return refuse("not a RIFF/WAVE file");
  }
  const std::uint32_t riffSize = readU32(bytes, 4);
  // Size 12 or more is already known here, so the subtraction cannot wrap; e.g. a 100-byte file
  // with riffSize 92 makes riff exactly 100 bytes.
  if (riffSize < 4 || riffSize > bytes.size() - kChunkHeaderBytes) {
    return refuse("the RIFF chunk size " + std::to_string(riffSize) + " does not fit the " +
                  std::to_string(bytes.size()) + " bytes given");
  }
  // Only the RIFF chunk's own bytes are searched; anything after it is not part of the wave.
  const auto riff = bytes.first(kChunkHeaderBytes + riffSize);

  std::optional<WaveFormat> format;
  std::size_t at = kChunkHeaderBytes + 4;
  while (riff.size() - at >= kChunkHeaderBytes) {
    const std::uint32_t chunkSize = readU32(riff, at + 4);
    const std::size_t bodyAt = at + kChunkHeaderBytes;
    // Compared as a difference so that a huge chunkSize cannot overflow bodyAt + chunkSize.
    if (chunkSize > riff.size() - bodyAt) {
      return refuse("a chunk of " + std::to_string(chunkSize) + " bytes runs past the end");
    }
    const auto body = riff.subspan(bodyAt, chunkSize);

    if (hasId(riff, at, "fmt ")) {
      if (format) return refuse("two format chunks");
      if (body.size() < kPcmFormatBytes) {
        return refuse("the format chunk holds " + std::to_string(body.size()) +
                      " bytes, fewer than 16");
      }
      const std::uint16_t formatTag = readU16(body, 0);
      if (formatTag != kPcmFormatTag) {
        return refuse("format tag " + std::to_string(formatTag) + " is not PCM");
      }
      WaveFormat read;
      read.channels = readU16(body, 2);
      read.sampleRate = readU32(body, 4);
      const std::uint32_t byteRate = readU32(body, 8);
      const std::uint16_t blockAlign = readU16(body, 12);
      read.bitsPerSample = readU16(body, 14);
      if (read.channels != 1 && read.channels != 2) {
        return refuse(std::to_string(read.channels) + " channels (1 or 2 are played)");
      }
      if (read.bitsPerSample != 8 && read.bitsPerSample != 16) {
        return refuse(std::to_string(read.bitsPerSample) + " bits per sample (8 or 16 are played)");
      }
      if (read.sampleRate == 0 || read.sampleRate > kMaxSampleRate) {
        return refuse("a sample rate of " + std::to_string(read.sampleRate) + " Hz");
      }
      // Both are derived fields; a mismatch means a damaged or hand-edited header, and the
      // block alignment decides where frames start.
      if (blockAlign != read.frameBytes() ||
          byteRate != static_cast<std::uint64_t>(read.sampleRate) * read.frameBytes()) {
        return refuse("block align " + std::to_string(blockAlign) + " or byte rate " +
                      std::to_string(byteRate) + " disagrees with the sample layout");
      }
      format = read;
    } else if (hasId(riff, at, "data")) {
      if (!format) return refuse("the data chunk comes before the format chunk");
      if (body.empty()) return refuse("the data chunk is empty");
      // frameBytes is at least 1 here, because channels and bit depth were checked when the format
      // was stored.
      if (body.size() % format->frameBytes() != 0) {
        return refuse("the data chunk's " + std::to_string(body.size()) +
                      " bytes are not whole frames of " + std::to_string(format->frameBytes()));
      }
      // Returns at the first data chunk, so any chunks after it are never examined.
      return {PcmWave{*format, body}, {}};
    }
    // Chunk bodies of odd size are followed by one pad byte, which the last chunk may lack.
    at = bodyAt + chunkSize;
    if (chunkSize % 2 != 0 && at < riff.size()) ++at;
  }
  // Reached when fewer than 8 bytes remain for another chunk header.
  return refuse(format ? "no data chunk" : "no format chunk");
}

}  // namespace platform
