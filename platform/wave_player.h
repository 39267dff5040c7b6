// Asynchronous playback of in-memory waves, one sound at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// The outcome of WavePlayer::Play.
struct PlayResult {
  bool ok = false;
  // Empty when ok. Otherwise one line: why the wave was refused (see readWave), or what
  // failed followed by the audio system's own error text, e.g.
  // "SDL audio could not start: Audio target 'none' not available".
  std::string error;
};

// Plays RIFF/WAVE files held in memory (the formats that readWave accepts) through the
// system's audio output: SDL2 on Linux, PlaySound on Windows. One sound at a time: a new
// sound cuts off the one playing and starts from its beginning. The device is opened on the
// first Play, not before. Every operation may be called from any thread.
class WavePlayer {
 public:
  WavePlayer();
  // Stops the sound and releases the device (as Shutdown).
  ~WavePlayer();
  WavePlayer(const WavePlayer&) = delete;
  WavePlayer& operator=(const WavePlayer&) = delete;

  // Starts playing `wave` and returns without waiting for it. The bytes are copied, so the
  // caller's buffer may go away as soon as Play returns. A wave that cannot be read, or an
  // audio system or device that cannot be opened, gives ok = false and plays nothing; the
  // next Play tries the audio system again.
  PlayResult Play(std::span<const std::uint8_t> wave);

  // Waits until the current sound has been handed to the audio system in full (at once when
  // nothing plays); false when `timeout` passes first. The last few milliseconds may still be
  // in the device's buffer; Shutdown finishes them. On Windows, whose playback reports no
  // end, this is the wave's duration counted from its start.
  bool WaitUntilDrained(std::chrono::milliseconds timeout);

  // Stops the sound, closes the device and lets go of the audio system; returns once the
  // audio thread has ended. Idempotent; a later Play starts afresh.
  void Shutdown();

 private:
  struct Backend;  // defined by each system's wave_player.cpp
  std::unique_ptr<Backend> m_backend;
};

}  // namespace platform
