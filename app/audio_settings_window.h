// The nuts alert: a hidden window that owns the sound and plays it.
#pragma once

#include <wx/frame.h>

namespace app {

// The hidden top-level window "Audio settings" (name "Audio Conf Window"), made on the first
// alert and kept until the process ends; it is never shown.
class AudioSettingsWindow : public wxFrame {
 public:
  AudioSettingsWindow();

  // Starts the "IDR_NUTS" sound and returns at once; an alert that comes while the sound
  // still plays starts it again from the beginning. Failures are logged as system errors.
  // Any thread.
  void PlayNutsSound();
};

// The one audio settings window, created on the GUI thread on the first call even when that
// call comes from another thread. nullptr only when it could not be made (shutdown has begun
// or there is no application object). Any thread.
AudioSettingsWindow* GetAudioSettingsWindow();

// The alert that calculation runs give (app::SetNutsAlert): GetAudioSettingsWindow() and then
// PlayNutsSound(). Any thread.
void SoundNutsAlert();

}  // namespace app
