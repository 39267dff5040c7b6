#include "app/audio_settings_window.h"

#include <wx/log.h>

#include <atomic>
#include <string>

#include "common/gui_handoff.h"
#include "platform/wave_player.h"
#include "resources/resources.h"

namespace app {
namespace {

std::atomic<AudioSettingsWindow*> theAudioSettingsWindow{nullptr};

// One player for the whole process, never released: the process ends with _exit, and a
// calculation thread may still be starting a sound when it does.
platform::WavePlayer& nutsPlayer() {
  static auto* player = new platform::WavePlayer;
  return *player;
}

}  // namespace

AudioSettingsWindow::AudioSettingsWindow()
    : wxFrame(nullptr, wxID_ANY, "Audio settings", wxDefaultPosition, wxSize(300, 250),
              wxDEFAULT_FRAME_STYLE | wxSIMPLE_BORDER, "Audio Conf Window") {}

void AudioSettingsWindow::PlayNutsSound() {
  const auto wave = resources::findResource("IDR_NUTS");
  if (!wave || wave->empty()) {
    wxLogSysError("new wxWave failed, you're missing IDR_NUTS");
    return;
  }
  const platform::PlayResult result = nutsPlayer().Play(*wave);
  if (!result.ok) {
    const std::string text = "Play failed" + (result.error.empty() ? "" : ": " + result.error);
    wxLogSysError("%s", wxString::FromUTF8(text));
  }
}

AudioSettingsWindow* GetAudioSettingsWindow() {
  if (AudioSettingsWindow* window = theAudioSettingsWindow.load()) return window;
  // Created on the GUI thread only, so two first requests cannot both create it.
  common::runOnGuiThread([] {
    if (theAudioSettingsWindow.load() == nullptr) {
      theAudioSettingsWindow.store(new AudioSettingsWindow);
    }
  });
  return theAudioSettingsWindow.load();
}

void SoundNutsAlert() {
  if (AudioSettingsWindow* window = GetAudioSettingsWindow()) window->PlayNutsSound();
}

}  // namespace app
