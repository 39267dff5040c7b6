// What every backend's player must do, whether or not the machine can make a sound: the
// Linux run uses SDL's dummy driver, and under Wine there may be no audio device at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/tests/wave_builder.h"
#include "platform/wave_format.h"
#include "platform/wave_player.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using wavetest::Bytes;

const WaveFormat kAlertFormat{11025, 1, 8};

// SDL's dummy and disk drivers, one of which CTest chooses on Linux, need no sound device, so
// there every sound must play. Elsewhere (Wine in CI) there may be no audio device at all.
bool playbackGuaranteed() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver != nullptr &&
         (std::string_view(driver) == "dummy" || std::string_view(driver) == "disk");
}

// A started sound must also end; a refused one must say why, and only where there may be no
// device to play it.
void expectPlayedOrExplained(WavePlayer& player, const PlayResult& result) {
  if (result.ok) {
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_TRUE(player.WaitUntilDrained(5s));
  } else {
    EXPECT_FALSE(playbackGuaranteed()) << result.error;
    EXPECT_FALSE(result.error.empty());
    std::printf("playback unavailable here: %s\n", result.error.c_str());
  }
}

TEST(WavePlayerTest, RefusesWhatItCannotReadWithTheReadersReason) {
  const Bytes good = wavetest::pcmWave(kAlertFormat, wavetest::audibleSamples(kAlertFormat, 64, 0));
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"empty", {}},
      {"cut in the data", Bytes(good.begin(), good.end() - 10)},
      {"zero-length data", wavetest::pcmWave(kAlertFormat, {})},
      {"not PCM", wavetest::riffFile(
                      {{"fmt ", wavetest::fmtBody({.formatTag = 2}), {}}, {"data", {1, 2}, {}}})},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
  };
  WavePlayer player;
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    const PlayResult result = player.Play(file);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, readWave(file).error);
    EXPECT_FALSE(result.error.empty());
  }
  // Nothing was started by the refused waves.
  EXPECT_TRUE(player.WaitUntilDrained(0ms));
}

TEST(WavePlayerTest, PlaysRestartsAndShutsDownInAnyOrder) {
  const Bytes wave =
      wavetest::pcmWave(kAlertFormat, wavetest::audibleSamples(kAlertFormat, 1100, 0));
  auto player = std::make_unique<WavePlayer>();
  player->Shutdown();  // before anything was opened
  expectPlayedOrExplained(*player, player->Play(wave));
  const PlayResult first = player->Play(wave);
  const PlayResult again = player->Play(wave);  // cuts the first off
  EXPECT_EQ(first.ok, again.ok);
  expectPlayedOrExplained(*player, again);
  player->Shutdown();
  player->Shutdown();
  EXPECT_TRUE(player->WaitUntilDrained(0ms));
  // The player starts afresh after a shutdown, and its destructor stops a sound in flight: a
  // ten-second sound, so that a destructor waiting for its end would be seen.
  const PlayResult restarted = player->Play(wave);
  expectPlayedOrExplained(*player, restarted);
  const Bytes longWave =
      wavetest::pcmWave(kAlertFormat, wavetest::audibleSamples(kAlertFormat, 10 * 11025, 0));
  const PlayResult inFlight = player->Play(longWave);
  EXPECT_EQ(inFlight.ok, restarted.ok) << inFlight.error;
  EXPECT_EQ(inFlight.error.empty(), inFlight.ok) << inFlight.error;
  const auto destroying = std::chrono::steady_clock::now();
  player.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - destroying, 3s);
}

TEST(WavePlayerTest, TheCallersBytesMayGoAwayOnceTheCallReturns) {
  auto wave = std::make_unique<Bytes>(
      wavetest::pcmWave(kAlertFormat, wavetest::audibleSamples(kAlertFormat, 2000, 0)));
  WavePlayer player;
  const PlayResult result = player.Play(*wave);
  // Overwritten, then freed while the sound plays: AddressSanitizer reports any later read.
  std::fill(wave->begin(), wave->end(), std::uint8_t{0xEE});
  wave.reset();
  expectPlayedOrExplained(player, result);
}

TEST(WavePlayerTest, ReportsASoundStillPlayingUntilItEnds) {
  // One second of sound is still playing 20 ms after it started.
  const Bytes wave =
      wavetest::pcmWave(kAlertFormat, wavetest::audibleSamples(kAlertFormat, 11025, 0));
  WavePlayer player;
  const PlayResult result = player.Play(wave);
  if (!result.ok) GTEST_SKIP() << "no playback here: " << result.error;
  EXPECT_FALSE(player.WaitUntilDrained(20ms));
  player.Shutdown();
  EXPECT_TRUE(player.WaitUntilDrained(0ms));
}

}  // namespace
}  // namespace platform
