/*
 * Tests readWave against RIFF/WAVE files built in memory with the wavetest helpers. Each case
 * copies its bytes into an exact-size heap block, reads that span and checks one of two outcomes.
 * An accepted file must give a supported format and whole frames whose sample bytes lie inside the
 * input. A refused file must give no wave and a single-line error that starts with "bad wave: "
 * and names the reason. The cases cover layouts that writers produce, damaged headers, every
 * truncation of a good file, and random byte damage from a fixed seed.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/tests/wave_builder.h"
#include "platform/wave_format.h"

namespace platform {
namespace {

using wavetest::Bytes;
using wavetest::Chunk;
using wavetest::fmtBody;
using wavetest::FmtFields;
using wavetest::riffFile;

// The bytes in a heap block of exactly their size, so that AddressSanitizer catches a read
// one byte past the end (a vector's spare capacity would hide it).
struct ExactCopy {
  explicit ExactCopy(const Bytes& bytes)
      : size(bytes.size()), data(std::make_unique<std::uint8_t[]>(bytes.size())) {
    std::copy(bytes.begin(), bytes.end(), data.get());
  }
  std::span<const std::uint8_t> span() const { return {data.get(), size}; }
  // Declared before data, so it is initialised first as the constructor's list expects; the array
  // carries no length of its own, so span() needs this.
  std::size_t size;
  std::unique_ptr<std::uint8_t[]> data;
};

// Two lowercase hex digits and a space per byte, so {0x52, 0x0a} gives "52 0a "; the traces use it
// to show the exact file that failed.
std::string hexOf(std::span<const std::uint8_t> bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
    text += ' ';
  }
  return text;
}

// The invariants of an accepted wave, whatever the input.
void expectSoundWave(const WaveReadResult& result, std::span<const std::uint8_t> input) {
  // An ASSERT here returns only from this helper, so the callers guard their own use of
  // result.wave.
  ASSERT_TRUE(result.wave.has_value()) << result.error;
  EXPECT_TRUE(result.error.empty());
  const PcmWave& wave = *result.wave;
  EXPECT_TRUE(wave.format.channels == 1 || wave.format.channels == 2);
  EXPECT_TRUE(wave.format.bitsPerSample == 8 || wave.format.bitsPerSample == 16);
  EXPECT_GT(wave.format.sampleRate, 0u);
  ASSERT_FALSE(wave.samples.empty());
  EXPECT_EQ(wave.samples.size() % wave.format.frameBytes(), 0u);
  // The samples are compared as pointers: they must be a range of the input buffer itself, from
  // its start up to its end.
  EXPECT_GE(wave.samples.data(), input.data());
  EXPECT_LE(wave.samples.data() + wave.samples.size(), input.data() + input.size());
}

TEST(WaveFormatTest, ReadsTheNutsAlertsLayout) {
  // The layout of the program's own alert: 8650 bytes of 8-bit mono at 11025 Hz, 8694 in all.
  const WaveFormat format{11025, 1, 8};
  const Bytes samples = wavetest::audibleSamples(format, 8650, 0);
  const Bytes file = wavetest::pcmWave(format, samples);
  // 8694 = 8650 + 44: 12 bytes of "RIFF", size and "WAVE", 24 of "fmt " header and body, and 8 of
  // "data" header.
  ASSERT_EQ(file.size(), 8694u);
  const ExactCopy input(file);

  const WaveReadResult result = readWave(input.span());
  expectSoundWave(result, input.span());
  EXPECT_EQ(result.wave->format, format);
  // Offset 44 is just past the "data" header, as the sum above shows.
  EXPECT_EQ(result.wave->samples.data(), input.data.get() + 44);
  EXPECT_EQ(Bytes(result.wave->samples.begin(), result.wave->samples.end()), samples);
}

TEST(WaveFormatTest, AcceptsTheLayoutsThatWritersProduce) {
  const Bytes fourFrames = {1, 2, 3, 4, 5, 6, 7, 8};
  // Two channels of 16 bits derive a block align of 4 and a byte rate of 22050 * 4 = 88200.
  Bytes fmtWithExtension = fmtBody({.channels = 2, .sampleRate = 22050, .bitsPerSample = 16});
  // riffFile takes the chunk size from the body, so the header says 18.
  fmtWithExtension.push_back(0);  // cbSize = 0: the 18-byte form many writers use
  fmtWithExtension.push_back(0);
  struct Case {
    const char* name;
    Bytes file;
    WaveFormat format;
    std::size_t sampleBytes;
  };
  const std::vector<Case> cases = {
      {"8-bit stereo",
       riffFile({{"fmt ", fmtBody({.channels = 2}), {}}, {"data", fourFrames, {}}}),
       {11025, 2, 8},
       8},
      {"16-bit mono at 44100 Hz",
       riffFile({{"fmt ", fmtBody({.sampleRate = 44100, .bitsPerSample = 16}), {}},
                 {"data", fourFrames, {}}}),
       {44100, 1, 16},
       8},
      {"18-byte format chunk",
       riffFile({{"fmt ", fmtWithExtension, {}}, {"data", fourFrames, {}}}),
       {22050, 2, 16},
       8},
      {"LIST before and an odd-sized chunk between, padded",
       riffFile({{"LIST", Bytes(5, 'x'), {}},
                 {"fmt ", fmtBody({}), {}},
                 {"fact", Bytes(3, 0), {}},
                 {"data", fourFrames, {}}}),
       {11025, 1, 8},
       8},
      {"odd-sized data as the last chunk without its pad byte",
       [] {
         // The 3-byte body is odd, so riffFile adds a zero pad and counts it in the RIFF size: 4 +
         // 24 + 8 + 3 + 1 = 40.
         Bytes file = riffFile({{"fmt ", fmtBody({}), {}}, {"data", {9, 9, 9}, {}}});
         file.pop_back();
         // Byte 4 is the low byte of the RIFF size, so 40 becomes 39, which ends the RIFF chunk
         // exactly at the last sample.
         file[4] -= 1;  // the RIFF size without the pad
         return file;
       }(),
       {11025, 1, 8},
       3},
      {"bytes after the RIFF chunk are not part of it",
       [&] {
         Bytes file = riffFile({{"fmt ", fmtBody({}), {}}, {"data", fourFrames, {}}});
         // The RIFF size still says 40, so the reader must stop at the declared end and not at the
         // end of the buffer.
         file.insert(file.end(), {'j', 'u', 'n', 'k'});
         return file;
       }(),
       {11025, 1, 8},
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + hexOf(c.file));
    const ExactCopy input(c.file);
    const WaveReadResult result = readWave(input.span());
    expectSoundWave(result, input.span());
    if (!result.wave) continue;
    EXPECT_EQ(result.wave->format, c.format);
    EXPECT_EQ(result.wave->samples.size(), c.sampleBytes);
  }
}

TEST(WaveFormatTest, RefusesDamagedAndUnplayableFilesWithAReason) {
  // Four frames of the default 8-bit mono format, so goodData is whole frames.
  const Bytes frames = {1, 2, 3, 4};
  const Chunk goodFmt{"fmt ", fmtBody({}), {}};
  const Chunk goodData{"data", frames, {}};
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;  // part of the error text
  };
  const std::vector<Case> cases = {
      {"empty", {}, "not a RIFF/WAVE file"},
      {"header only, cut short",
       {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'},
       "not a RIFF/WAVE file"},
      {"not RIFF",
       [&] {
         Bytes file = riffFile({goodFmt, goodData});
         file[0] = 'R', file[1] = 'I', file[2] = 'F', file[3] = 'X';
         return file;
       }(),
       "not a RIFF/WAVE file"},
      {"RIFF but not WAVE",
       [&] {
         Bytes file = riffFile({goodFmt, goodData});
         file[8] = 'A', file[9] = 'V', file[10] = 'I', file[11] = ' ';
         return file;
       }(),
       "not a RIFF/WAVE file"},
      {"RIFF size past the end", riffFile({goodFmt, goodData}, 1000), "RIFF chunk size 1000"},
      {"RIFF size below the form type", riffFile({goodFmt, goodData}, 3), "RIFF chunk size 3"},
      {"RIFF size 0xffffffff", riffFile({goodFmt, goodData}, 0xffffffffu),
       "RIFF chunk size 4294967295"},
      {"data size past the end", riffFile({goodFmt, {"data", frames, 5}}), "runs past the end"},
      {"data size 0xffffffff", riffFile({goodFmt, {"data", frames, 0xffffffffu}}),
       "runs past the end"},
      {"fmt size past the end", riffFile({{"fmt ", fmtBody({}), 0xfffffff0u}, goodData}),
       "runs past the end"},
      {"data cut off by the RIFF size",
       [&] {
         Bytes file = riffFile({goodFmt, goodData});
         // The RIFF size drops from 40 to 38, so only 2 of the 4 data bytes lie inside the RIFF
         // chunk even though the buffer holds all 4; the chunk bound is the RIFF end.
         file[4] -= 2;  // the data chunk's header still claims 4 bytes
         return file;
       }(),
       "runs past the end"},
      {"zero-length data", riffFile({goodFmt, {"data", {}, {}}}), "data chunk is empty"},
      {"data of part frames",
       riffFile({{"fmt ", fmtBody({.bitsPerSample = 16}), {}}, {"data", {1, 2, 3}, {}}}),
       "not whole frames"},
      {"short fmt", riffFile({{"fmt ", Bytes(14, 1), {}}, goodData}), "fewer than 16"},
      {"no fmt", riffFile({goodData}), "before the format chunk"},
      {"data before fmt", riffFile({goodData, goodFmt}), "before the format chunk"},
      {"no data", riffFile({goodFmt}), "no data chunk"},
      {"no chunks", riffFile({}), "no format chunk"},
      {"two fmt", riffFile({goodFmt, goodFmt, goodData}), "two format chunks"},
      {"IEEE float",
       riffFile({{"fmt ", fmtBody({.formatTag = 3, .bitsPerSample = 32}), {}}, goodData}),
       "format tag 3 is not PCM"},
      {"IMA ADPCM",
       riffFile({{"fmt ", fmtBody({.formatTag = 0x11, .bitsPerSample = 4}), {}}, goodData}),
       "format tag 17 is not PCM"},
      {"extensible", riffFile({{"fmt ", fmtBody({.formatTag = 0xfffe}), {}}, goodData}),
       "format tag 65534 is not PCM"},
      {"no channels", riffFile({{"fmt ", fmtBody({.channels = 0}), {}}, goodData}), "0 channels"},
      {"six channels", riffFile({{"fmt ", fmtBody({.channels = 6}), {}}, goodData}), "6 channels"},
      {"24 bits", riffFile({{"fmt ", fmtBody({.bitsPerSample = 24}), {}}, goodData}),
       "24 bits per sample"},
      {"zero rate", riffFile({{"fmt ", fmtBody({.sampleRate = 0}), {}}, goodData}),
       "sample rate of 0 Hz"},
      {"absurd rate", riffFile({{"fmt ", fmtBody({.sampleRate = 4000000}), {}}, goodData}),
       "sample rate of 4000000 Hz"},
      {"wrong block align", riffFile({{"fmt ", fmtBody({.blockAlign = 2}), {}}, goodData}),
       "block align 2"},
      {"wrong byte rate", riffFile({{"fmt ", fmtBody({.byteRate = 22050}), {}}, goodData}),
       "byte rate 22050"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + hexOf(c.file));
    const ExactCopy input(c.file);
    const WaveReadResult result = readWave(input.span());
    EXPECT_FALSE(result.wave.has_value());
    // rfind from position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(result.error.rfind("bad wave: ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
  }
}

TEST(WaveFormatTest, EveryCutOfAGoodFileIsRefused) {
  // The RIFF size then always claims more than there is; the reader must notice before it
  // reads any of the missing bytes.
  const Bytes file =
      wavetest::pcmWave({8000, 2, 16}, wavetest::audibleSamples({8000, 2, 16}, 5, 0));
  // The file is 44 + 5 frames * 4 bytes = 64 bytes, so cuts run from 0 to 63, including the ones
  // that leave the header incomplete.
  for (std::size_t length = 0; length < file.size(); ++length) {
    SCOPED_TRACE("first " + std::to_string(length) + " bytes");
    const ExactCopy input(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(length)));
    EXPECT_FALSE(readWave(input.span()).wave.has_value());
  }
}

TEST(WaveFormatTest, DamagedBytesNeverLeadOutsideTheBuffer) {
  // Random bytes changed in a file with an extra chunk; whatever the reader makes of the
  // result, an accepted wave must lie inside the buffer (AddressSanitizer watches the reads).
  const Bytes original = riffFile({{"LIST", Bytes(7, 'x'), {}},
                                   {"fmt ", fmtBody({.channels = 2, .bitsPerSample = 16}), {}},
                                   {"data", Bytes(24, 5), {}}});
  constexpr unsigned kSeed = 20240517;
  std::mt19937 random(kSeed);
  // Positions span the whole 84-byte file, headers and size fields included.
  std::uniform_int_distribution<std::size_t> position(0, original.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> changes(1, 4);
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    Bytes file = original;
    for (int n = changes(random); n > 0; --n)
      file[position(random)] = static_cast<std::uint8_t>(byte(random));
    const ExactCopy input(file);
    const WaveReadResult result = readWave(input.span());
    if (result.wave) {
      ++accepted;
      expectSoundWave(result, input.span());
    } else {
      EXPECT_FALSE(result.error.empty());
    }
    // HasFailure covers the whole test, so the loop stops at the first failing round and reports
    // only that round's seed and bytes instead of thousands.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "seed " << kSeed << ", round " << round << ": " << hexOf(file);
      break;
    }
  }
  // Changes in the samples leave the file good, so some rounds are accepted.
  EXPECT_GT(accepted, 0) << "seed " << kSeed;
}

}  // namespace
}  // namespace platform
