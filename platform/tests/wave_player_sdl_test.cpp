// The Linux player heard through SDL's disk driver, which writes every sample the device
// plays to a file, in the device's format: the tests read back exactly what was played.
#include <gtest/gtest.h>

#include <SDL.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/tests/wave_builder.h"
#include "platform/wave_format.h"
#include "platform/wave_player.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using wavetest::Bytes;

const WaveFormat kAlertFormat{11025, 1, 8};

// The non-silent middle of a recording, between the silence the device plays before the
// first sound and after the last one.
struct Recording {
  Bytes sound;
  std::size_t totalBytes = 0;
};

// Sets an environment variable for one scope (SDL reads its driver choice at start-up).
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (m_old) {
      setenv(m_name, m_old->c_str(), 1);
    } else {
      unsetenv(m_name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

class SdlWavePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // CTest names the file in the build tree; a run by hand gets one in the temporary folder.
    // Either way the disk driver is used, so no test reaches a real sound device.
    if (const char* file = getenv("SDL_DISKAUDIOFILE")) {
      m_file = file;
    } else {
      m_file = std::filesystem::temp_directory_path() /
               ("platform_audio_test." + std::to_string(getpid()) + ".raw");
    }
    m_driver.emplace("SDL_AUDIODRIVER", "disk");
    m_fileSetting.emplace("SDL_DISKAUDIOFILE", m_file.c_str());
    std::filesystem::remove(m_file);
  }
  void TearDown() override { std::filesystem::remove(m_file); }

  // What the device played, read once the player has shut down (and so closed the file).
  Recording Played(const WaveFormat& format) const {
    std::ifstream in(m_file, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t frame = format.frameBytes();
    const std::uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0x00;
    EXPECT_EQ(bytes.size() % frame, 0u) << "the file holds part of a frame";
    const auto silent = [&](std::size_t at) {
      return std::all_of(bytes.begin() + at, bytes.begin() + at + frame,
                         [&](std::uint8_t b) { return b == silence; });
    };
    std::size_t begin = 0;
    std::size_t end = bytes.size() - bytes.size() % frame;
    while (begin < end && silent(begin)) begin += frame;
    while (end > begin && silent(end - frame)) end -= frame;
    return {Bytes(bytes.begin() + begin, bytes.begin() + end), bytes.size()};
  }

  // Waits, on file-change events rather than by polling, until the disk driver has written
  // something to the recording; false after `timeout`.
  bool WaitForRecordingToStart(std::chrono::milliseconds timeout) const {
    const int events = inotify_init1(IN_CLOEXEC);
    if (events < 0) return false;
    const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
    bool started = false;
    if (inotify_add_watch(events, m_file.c_str(), IN_MODIFY) >= 0) {
      for (;;) {
        std::error_code error;
        if (std::filesystem::file_size(m_file, error) > 0 && !error) {
          started = true;
          break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            giveUpAt - std::chrono::steady_clock::now());
        pollfd watch{events, POLLIN, 0};
        if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        if (read(events, buffer, sizeof buffer) < 0) break;
      }
    }
    close(events);
    return started;
  }

  std::filesystem::path m_file;
  std::optional<ScopedEnvironment> m_driver;
  std::optional<ScopedEnvironment> m_fileSetting;
};

TEST_F(SdlWavePlayerTest, TheDevicePlaysEverySampleOfTheWaveUnchanged) {
  const WaveFormat formats[] = {kAlertFormat, {22050, 2, 16}, {8000, 2, 8}, {44100, 1, 16}};
  for (const WaveFormat& format : formats) {
    SCOPED_TRACE(std::to_string(format.sampleRate) + " Hz, " + std::to_string(format.channels) +
                 " channels, " + std::to_string(format.bitsPerSample) + " bits");
    // 50 ms, never silent, so its first and last frame can be found.
    const Bytes samples = wavetest::audibleSamples(format, format.sampleRate / 20, 0);
    {
      WavePlayer player;
      const PlayResult result = player.Play(wavetest::pcmWave(format, samples));
      ASSERT_TRUE(result.ok) << result.error;
      EXPECT_TRUE(player.WaitUntilDrained(3s));
    }
    const Recording played = Played(format);
    EXPECT_EQ(played.sound.size(), samples.size());
    EXPECT_TRUE(played.sound == samples) << "the samples differ";
  }
}

TEST_F(SdlWavePlayerTest, ANewSoundCutsTheOldOneOffAndPlaysFromItsBeginning) {
  // Every sample of the interrupted sounds is below the 8-bit silence (0x80) and every sample
  // of `other` above it, so the recording shows where one stops and the other starts. The
  // interrupted sounds last long enough (1 s and more) not to end before the cut.
  const Bytes longSound = wavetest::audibleSamples(kAlertFormat, 3 * 11025, 0);
  const Bytes oneSecond = wavetest::audibleSamples(kAlertFormat, 11025, 5);
  Bytes other;
  for (int i = 0; i < 1103; ++i) other.push_back(static_cast<std::uint8_t>(0x81 + i * 5 % 127));
  struct Case {
    const char* name;
    const Bytes& interrupted;
    const Bytes& next;
  };
  const Case cases[] = {{"another sound", longSound, other},
                        {"the same sound again", oneSecond, oneSecond}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      WavePlayer player;
      ASSERT_TRUE(player.Play(wavetest::pcmWave(kAlertFormat, c.interrupted)).ok);
      // The disk driver's first write to the file (a stdio buffer's worth, 4 KiB here) holds
      // the start of the first sound, so the cut comes after some of it was played.
      ASSERT_TRUE(WaitForRecordingToStart(3s));
      ASSERT_TRUE(player.Play(wavetest::pcmWave(kAlertFormat, c.next)).ok);
      EXPECT_TRUE(player.WaitUntilDrained(5s));
    }
    const Recording played = Played(kAlertFormat);
    // A beginning of the interrupted sound, then the whole next sound.
    ASSERT_GE(played.sound.size(), c.next.size());
    const std::size_t cutAt = played.sound.size() - c.next.size();
    std::printf("%s: %zu of %zu samples played before the cut\n", c.name, cutAt,
                c.interrupted.size());
    EXPECT_GT(cutAt, 0u) << "nothing of the first sound was played";
    EXPECT_LT(cutAt, c.interrupted.size()) << "the first sound was not cut off";
    EXPECT_TRUE(
        std::equal(played.sound.begin(), played.sound.begin() + cutAt, c.interrupted.begin()))
        << "the recording does not begin with the first sound";
    EXPECT_TRUE(std::equal(played.sound.begin() + cutAt, played.sound.end(), c.next.begin()))
        << "the second sound was not played whole from its beginning";
  }
}

TEST_F(SdlWavePlayerTest, AWaveOfAnotherFormatReopensTheDeviceInThatFormat) {
  const WaveFormat stereo{22050, 2, 16};
  const Bytes samples = wavetest::audibleSamples(stereo, 2205, 3);
  {
    WavePlayer player;
    ASSERT_TRUE(
        player
            .Play(wavetest::pcmWave(kAlertFormat, wavetest::audibleSamples(kAlertFormat, 11025, 0)))
            .ok);
    const PlayResult result = player.Play(wavetest::pcmWave(stereo, samples));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_TRUE(player.WaitUntilDrained(3s));
  }
  // The disk driver starts a new file when a device opens, so only the second wave is there.
  const Recording played = Played(stereo);
  EXPECT_TRUE(played.sound == samples) << played.sound.size() << " bytes played";
}

TEST_F(SdlWavePlayerTest, AMissingDriverIsReportedWithSdlsOwnErrorAndLaterPlaysRecover) {
  const Bytes wave =
      wavetest::pcmWave(kAlertFormat, wavetest::audibleSamples(kAlertFormat, 110, 0));
  WavePlayer player;
  {
    ScopedEnvironment noSuchDriver("SDL_AUDIODRIVER", "nonexistent");
    const PlayResult result = player.Play(wave);
    EXPECT_FALSE(result.ok);
    const std::string sdlError = SDL_GetError();  // SDL keeps the last error per thread
    EXPECT_FALSE(sdlError.empty());
    EXPECT_EQ(result.error, "SDL audio could not start: " + sdlError);
    EXPECT_NE(result.error.find("nonexistent"), std::string::npos) << result.error;
    EXPECT_TRUE(player.WaitUntilDrained(0ms));
  }
  const PlayResult retried = player.Play(wave);
  EXPECT_TRUE(retried.ok) << retried.error;
  EXPECT_TRUE(player.WaitUntilDrained(3s));
}

TEST_F(SdlWavePlayerTest, PlaysFromSeveralThreadsAtOnceEndWithTheLastSoundWhole) {
  constexpr int kThreads = 4;
  constexpr int kPlaysPerThread = 25;
  std::vector<Bytes> sounds;
  for (int t = 0; t < kThreads; ++t)
    sounds.push_back(wavetest::audibleSamples(kAlertFormat, 300, t));
  std::atomic<int> started{0};
  {
    WavePlayer player;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        const Bytes wave = wavetest::pcmWave(kAlertFormat, sounds[t]);
        for (int n = 0; n < kPlaysPerThread; ++n) {
          if (player.Play(wave).ok) ++started;
          player.WaitUntilDrained(1ms);
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(player.WaitUntilDrained(3s));
  }
  EXPECT_EQ(started, kThreads * kPlaysPerThread);
  // Whichever Play came last was played whole, and nothing after it.
  const Recording played = Played(kAlertFormat);
  ASSERT_GE(played.sound.size(), sounds[0].size());
  const Bytes tail(played.sound.end() - static_cast<std::ptrdiff_t>(sounds[0].size()),
                   played.sound.end());
  EXPECT_TRUE(std::find(sounds.begin(), sounds.end(), tail) != sounds.end())
      << "the recording does not end with one whole sound";
}

TEST_F(SdlWavePlayerTest, NothingIsWrittenToStandardError) {
  // The audio library's messages would end up in the user's terminal.
  const std::filesystem::path captured = m_file.string() + ".stderr";
  fflush(stderr);
  const int savedStderr = dup(2);
  ASSERT_GE(savedStderr, 0);
  FILE* sink = fopen(captured.c_str(), "w");
  ASSERT_NE(sink, nullptr);
  dup2(fileno(sink), 2);
  {
    const Bytes wave =
        wavetest::pcmWave(kAlertFormat, wavetest::audibleSamples(kAlertFormat, 110, 0));
    WavePlayer player;
    player.Play(wave);
    player.WaitUntilDrained(3s);
    player.Shutdown();
    ScopedEnvironment noSuchDriver("SDL_AUDIODRIVER", "nonexistent");
    player.Play(wave);
  }
  fflush(stderr);
  dup2(savedStderr, 2);
  close(savedStderr);
  fclose(sink);
  std::ifstream in(captured);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::filesystem::remove(captured);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace platform
