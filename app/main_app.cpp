/*
 * Starts the program: OnInit hands the application to StartUp, which wires the nuts alert before
 * the frame and its workers exist.
 */
#include "app/main_app.h"

#include "app/audio_settings_window.h"
#include "app/calculation_thread.h"
#include "app/main_frame.h"
#include "common/settings.h"
#include "table/canvas.h"
#include "watch/window_picker.h"

namespace app {

MainFrame* StartUp(wxApp& application) {
  SetNutsAlert(SoundNutsAlert);

  auto* frame = new MainFrame("Foldwatch", wxPoint(20, 20), wxSize(400, 600));
  frame->Show(true);
  application.SetTopWindow(frame);

  const long alwaysOnTop = common::GetSettings().ReadInt("AlwaysOnTop", 0);
  frame->SetWindowStyle(AlwaysOnTopStyle(alwaysOnTop));
  // OnAlwaysOnTop reads this key with a default of 1, so storing the value read here (0 when
  // absent) keeps its first toggle from leaving the style off.
  common::GetSettings().WriteInt("AlwaysOnTop", alwaysOnTop);

  if (table::MyCanvas* canvas = table::TheCanvas()) canvas->ClearCards();
  watch::GetWindowPicker()->AutoPick();
  return frame;
}

// wxApp::OnInit is deliberately not called: it would parse (and reject) arguments.
bool MainApp::OnInit() {
  StartUp(*this);
  return true;
}

}  // namespace app
