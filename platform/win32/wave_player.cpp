// Windows: waves play through PlaySound from a copy of the file that we own.
#include "platform/wave_player.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mmsystem.h>  // needs windows.h first

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/wave_format.h"

namespace platform {

struct WavePlayer::Backend {
  std::mutex lock;
  std::condition_variable changed;  // a sound started or was stopped
  // SND_MEMORY plays straight from this buffer, so it must outlive the playback: it is only
  // replaced or freed after PlaySound has stopped the sound.
  std::vector<std::uint8_t> file;
  bool playing = false;
  std::chrono::steady_clock::time_point endsAt;

  // Called with `lock` held.
  void Stop() {
    if (playing) {
      // A null sound stops the current one and returns once it has let go of the memory.
      PlaySoundA(nullptr, nullptr, 0);
      playing = false;
    }
    file.clear();
    changed.notify_all();
  }
};

WavePlayer::WavePlayer() : m_backend(std::make_unique<Backend>()) {}

WavePlayer::~WavePlayer() { Shutdown(); }

PlayResult WavePlayer::Play(std::span<const std::uint8_t> wave) {
  // PlaySound would read a damaged file, or fall back to a system sound; ours are checked.
  const WaveReadResult read = readWave(wave);
  if (!read.wave) return {false, read.error};
  const WaveFormat format = read.wave->format;
  const auto duration =
      std::chrono::microseconds(read.wave->samples.size() * 1000000ull /
                                (std::uint64_t{format.sampleRate} * format.frameBytes()));

  Backend& backend = *m_backend;
  std::lock_guard guard(backend.lock);
  backend.Stop();
  backend.file.assign(wave.begin(), wave.end());
  if (!PlaySoundA(reinterpret_cast<LPCSTR>(backend.file.data()), nullptr,
                  SND_MEMORY | SND_ASYNC | SND_NODEFAULT)) {
    backend.file.clear();
    return {false, "PlaySound could not start the wave (no audio device?)"};
  }
  backend.playing = true;
  backend.endsAt = std::chrono::steady_clock::now() + duration;
  backend.changed.notify_all();
  return {true, {}};
}

bool WavePlayer::WaitUntilDrained(std::chrono::milliseconds timeout) {
  Backend& backend = *m_backend;
  const auto giveUpAt = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(backend.lock);
  // PlaySound reports no end, so the wave's duration stands in for it.
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (!backend.playing || now >= backend.endsAt) return true;
    if (now >= giveUpAt) return false;
    backend.changed.wait_until(lock, std::min(giveUpAt, backend.endsAt));
  }
}

void WavePlayer::Shutdown() {
  Backend& backend = *m_backend;
  std::lock_guard guard(backend.lock);
  backend.Stop();
}

}  // namespace platform
