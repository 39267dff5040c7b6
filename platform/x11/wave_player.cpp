// Linux: waves play through SDL2's audio, fed by our own callback so that a new sound can
// replace the old one at a sample boundary and the end of a sound can be signalled.
#include "platform/wave_player.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/debug_output.h"
#include "platform/wave_format.h"

namespace platform {
namespace {

std::string withSdlError(std::string_view what) {
  return std::string(what) + ": " + SDL_GetError();
}

// SDL logs to standard error by default, and some drivers always log (the disk driver
// announces itself as CRITICAL); its lines belong in the debug output instead.
void SDLCALL logToDebugOutput(void*, int, SDL_LogPriority, const char* message) {
  debugOutput(std::string("SDL: ") + message + "\n");
}

// ALSA's library prints its complaints (no sound card, "Unknown PCM default") to standard
// error unless given a handler. SDL loads it at run time; a library is loaded only once per
// process, so installing the handler in our own load of it covers SDL's use too. The handle
// is never closed, so the handler stays valid.
void alsaToDebugOutput(const char*, int, const char*, int, const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  debugOutput(std::string("ALSA: ") + text + "\n");
}

void quietenAlsa() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (alsa == nullptr) return;  // no ALSA, nothing to quieten
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    const auto setHandler =
        reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(&alsaToDebugOutput);
  });
}

// About 1/20 s per device buffer: short enough that a new sound starts promptly, long enough
// that a busy machine does not starve the device.
Uint16 bufferFramesFor(std::uint32_t sampleRate) {
  Uint16 frames = 256;
  while (frames < 4096 && frames * 2u <= sampleRate / 20u) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

}  // namespace

struct WavePlayer::Backend {
  // Serialises Play and Shutdown: starting SDL, opening and closing the device.
  std::mutex apiLock;
  bool audioStarted = false;
  SDL_AudioDeviceID device = 0;
  WaveFormat deviceFormat;

  // The sound being played, shared with SDL's audio thread. SDL calls Feed with its device
  // lock held, and Feed takes this lock; so no SDL call is ever made while holding it.
  std::mutex soundLock;
  std::condition_variable drained;
  std::vector<std::uint8_t> sound;
  std::size_t position = 0;  // bytes of `sound` already handed to SDL
  std::uint8_t silence = 0;

  bool IsDrained() const { return position == sound.size(); }

  static void SDLCALL Feed(void* self, Uint8* stream, int length) {
    auto& backend = *static_cast<Backend*>(self);
    const auto wanted = static_cast<std::size_t>(length);
    bool finished = false;
    {
      std::lock_guard guard(backend.soundLock);
      const std::size_t count = std::min(wanted, backend.sound.size() - backend.position);
      if (count > 0) {
        std::memcpy(stream, backend.sound.data() + backend.position, count);
        backend.position += count;
        finished = backend.IsDrained();
      }
      std::memset(stream + count, backend.silence, wanted - count);
    }
    if (finished) backend.drained.notify_all();
  }

  // Called with apiLock held.
  void CloseDevice() {
    if (device != 0) {
      // Joins SDL's audio thread, so Feed is not running and will not run again.
      SDL_CloseAudioDevice(device);
      device = 0;
    }
    std::vector<std::uint8_t> released;
    {
      std::lock_guard guard(soundLock);
      released.swap(sound);
      position = 0;
    }
    drained.notify_all();
  }
};

WavePlayer::WavePlayer() : m_backend(std::make_unique<Backend>()) {}

WavePlayer::~WavePlayer() { Shutdown(); }

PlayResult WavePlayer::Play(std::span<const std::uint8_t> wave) {
  const WaveReadResult read = readWave(wave);
  if (!read.wave) return {false, read.error};
  const WaveFormat format = read.wave->format;
  // Copied before any lock is taken; SDL's audio thread reads only this copy.
  std::vector<std::uint8_t> sound(read.wave->samples.begin(), read.wave->samples.end());

  Backend& backend = *m_backend;
  std::lock_guard api(backend.apiLock);
  if (!backend.audioStarted) {
    // SDL would otherwise install SIGINT and SIGTERM handlers and swallow the signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_LogSetOutputFunction(&logToDebugOutput, nullptr);
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      return {false, withSdlError("SDL audio could not start")};
    }
    backend.audioStarted = true;
  }
  if (backend.device != 0 && backend.deviceFormat != format) backend.CloseDevice();
  if (backend.device == 0) {
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.sampleRate);
    wanted.format = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format.channels);
    wanted.samples = bufferFramesFor(format.sampleRate);
    wanted.callback = &Backend::Feed;
    wanted.userdata = &backend;
    SDL_AudioSpec obtained{};
    // No format changes allowed: SDL converts to whatever the hardware wants, so the
    // callback always deals in the wave's own format.
    backend.device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (backend.device == 0) return {false, withSdlError("no audio device")};
    backend.deviceFormat = format;
  }
  {
    // `sound` gets the previous sound, freed as Play returns, after both locks.
    std::lock_guard guard(backend.soundLock);
    backend.sound.swap(sound);
    backend.position = 0;
    backend.silence = format.bitsPerSample == 8 ? 0x80 : 0x00;
  }
  SDL_PauseAudioDevice(backend.device, 0);
  return {true, {}};
}

bool WavePlayer::WaitUntilDrained(std::chrono::milliseconds timeout) {
  Backend& backend = *m_backend;
  std::unique_lock lock(backend.soundLock);
  return backend.drained.wait_for(lock, timeout, [&] { return backend.IsDrained(); });
}

void WavePlayer::Shutdown() {
  Backend& backend = *m_backend;
  std::lock_guard api(backend.apiLock);
  backend.CloseDevice();
  if (backend.audioStarted) {
    // Reference-counted by SDL: another user of its audio keeps it running.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    backend.audioStarted = false;
  }
}

}  // namespace platform
