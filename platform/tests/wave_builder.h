// Builds RIFF/WAVE files for the tests, well-formed or damaged on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wave_format.h"

namespace platform::wavetest {

using Bytes = std::vector<std::uint8_t>;

inline void appendU16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void appendU32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// One chunk; `sizeField` overrides the size written in its header.
struct Chunk {
  std::string id;
  Bytes body;
  std::optional<std::uint32_t> sizeField;
};

// The 16-byte body of a "fmt " chunk; byte rate and block align are derived unless given.
struct FmtFields {
  std::uint16_t formatTag = 1;
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 11025;
  std::uint16_t bitsPerSample = 8;
  std::optional<std::uint32_t> byteRate = std::nullopt;
  std::optional<std::uint16_t> blockAlign = std::nullopt;
};

inline Bytes fmtBody(const FmtFields& fields) {
  const auto blockAlign = fields.blockAlign.value_or(
      static_cast<std::uint16_t>(fields.channels * (fields.bitsPerSample / 8)));
  Bytes body;
  appendU16(body, fields.formatTag);
  appendU16(body, fields.channels);
  appendU32(body, fields.sampleRate);
  appendU32(body, fields.byteRate.value_or(fields.sampleRate * blockAlign));
  appendU16(body, blockAlign);
  appendU16(body, fields.bitsPerSample);
  return body;
}

inline FmtFields fmtOf(const WaveFormat& format) {
  return {1, format.channels, format.sampleRate, format.bitsPerSample, {}, {}};
}

// "RIFF" size "WAVE" and the chunks, odd bodies padded; `riffSizeField` overrides the size.
inline Bytes riffFile(const std::vector<Chunk>& chunks,
                      std::optional<std::uint32_t> riffSizeField = {}) {
  Bytes content = {'W', 'A', 'V', 'E'};
  for (const Chunk& chunk : chunks) {
    content.insert(content.end(), chunk.id.begin(), chunk.id.end());
    appendU32(content, chunk.sizeField.value_or(static_cast<std::uint32_t>(chunk.body.size())));
    content.insert(content.end(), chunk.body.begin(), chunk.body.end());
    if (chunk.body.size() % 2 != 0) content.push_back(0);
  }
  Bytes file = {'R', 'I', 'F', 'F'};
  appendU32(file, riffSizeField.value_or(static_cast<std::uint32_t>(content.size())));
  file.insert(file.end(), content.begin(), content.end());
  return file;
}

// A plain PCM wave: "fmt " then "data".
inline Bytes pcmWave(const WaveFormat& format, const Bytes& samples) {
  return riffFile({{"fmt ", fmtBody(fmtOf(format)), {}}, {"data", samples, {}}});
}

// `frames` frames in which no sample equals the format's silence, and consecutive frames
// differ, so a test can find where the sound starts and ends in a recording.
inline Bytes audibleSamples(const WaveFormat& format, std::size_t frames, unsigned seed) {
  Bytes samples;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    for (unsigned channel = 0; channel < format.channels; ++channel) {
      const auto value = static_cast<std::uint32_t>(frame * 7 + channel * 3 + seed);
      if (format.bitsPerSample == 8) {
        // 0x01..0x7f: never the 8-bit silence 0x80.
        samples.push_back(static_cast<std::uint8_t>(1 + value % 127));
      } else {
        appendU16(samples, static_cast<std::uint16_t>(1 + value % 30000));
      }
    }
  }
  return samples;
}

}  // namespace platform::wavetest
