/*
 * Connects the generic table scanner to the program: templates come from built-in resources, and a
 * missing one ends the process. The per-scan hooks reach the main frame for the seat, the
 * placements, the learned cards and the status bar. The scanner is a function-local static, so it
 * is built on the first ScanTable or RequestForgetLearnedCards call and kept for the rest of the
 * process.
 */
#include "app/table_scan.h"

#include <wx/msgdlg.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/main_frame.h"
#include "common/gui_handoff.h"
#include "common/settings.h"
#include "platform/windows.h"
#include "resources/resources.h"
#include "table/canvas_sink.h"
#include "watch/table_scanner.h"
#include "watch/watched_window.h"

namespace app {
namespace {

std::optional<watch::Image4> loadTemplate(const std::string& name) {
  const auto bytes = resources::findResource(name);
  if (!bytes) return std::nullopt;
  return watch::decodeBmp4(*bytes);
}

[[noreturn]] void reportMissingTemplate(const std::string& name) {
  common::runOnGuiThread([&name] {
    wxMessageBox(wxString::Format("Can't load %s", wxString::FromUTF8(name)), "Error Window Name",
                 wxOK | wxCANCEL);
  });
  std::_Exit(1);
}

watch::TableScanner& scanner() {
  static watch::TableScanner theScanner(loadTemplate, reportMissingTemplate);
  return theScanner;
}

}  // namespace

void ScanTable() {
  MainFrame* frame = GetMainFrame();
  if (frame == nullptr) return;
  // The main frame lives until the process ends, so the hooks are made once.
  static const watch::ScanHooks hooks{
      [frame] { return frame->GetChosenSeat(); },
      [frame](common::CanvasCard card, int slot) { frame->CanvasSink().PostPlacement(card, slot); },
      watch::DebugCopyPath(),
      &frame->CardLearner(),
      WatchedLook,
      [frame](int count) { frame->CallAfter([frame, count] { frame->ShowLearnedCount(count); }); }};
  // The status-bar count goes through CallAfter in the hooks because this scan runs on the link's
  // worker, not on the GUI thread.
  scanner().ScanTable(hooks);
}

void RequestForgetLearnedCards() { scanner().RequestForget(); }

std::string WatchedLook() {
  const std::string setting = common::GetSettings().ReadString("CardLook", "");
  // An explicit CardLook takes precedence over the watched window, even when no window is watched.
  if (!setting.empty()) return setting;
  const platform::WindowHandle window = watch::watchedWindow.load();
  if (window == platform::kNoWindow) return {};
  const std::string windowClass = platform::windowClass(window);
  // A watched window without a class still gets a non-empty look, so it is never mistaken for the
  // empty no-window case.
  return windowClass.empty() ? "unnamed" : windowClass;
}

}  // namespace app
