// Reading an in-memory RIFF/WAVE file: its PCM format and where its samples are.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

// The sample layout of an uncompressed (PCM) wave. 8-bit samples are unsigned, 16-bit ones
// signed little-endian; channels are interleaved.
struct WaveFormat {
  std::uint32_t sampleRate = 0;  // frames per second
  std::uint16_t channels = 0;
  std::uint16_t bitsPerSample = 0;

  // Bytes of one frame (one sample of every channel).
  std::uint32_t frameBytes() const { return std::uint32_t{channels} * (bitsPerSample / 8u); }
  friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

// A wave whose samples are a view into the bytes it was read from.
struct PcmWave {
  WaveFormat format;
  std::span<const std::uint8_t> samples;  // whole frames, never empty
};

// readWave's answer: the wave, or why the bytes were refused.
struct WaveReadResult {
  std::optional<PcmWave> wave;
  std::string error;  // empty when `wave` is set
};

// Reads a RIFF/WAVE file held in `bytes`. Accepted: PCM (format tag 1), 1 or 2 channels,
// 8 or 16 bits, 1 to 384000 frames per second, header fields consistent with each other,
// and a non-empty data chunk of whole frames; chunks other than "fmt " and "data" are
// skipped, and bytes after the RIFF chunk are ignored. Anything else is refused with a
// one-line reason. Never reads outside `bytes`. Any thread.
WaveReadResult readWave(std::span<const std::uint8_t> bytes);

}  // namespace platform
