// Entry point of the GUI tests: a toolkit application without a main loop of its own, a
// toolkit assertion failing the test instead of opening a dialog, and messages collected.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <mutex>

#include "tests/gui/gui_test_support.h"

namespace {

class GuiTestApp : public wxApp {
 public:
  // No command-line parsing: GoogleTest's options are not the toolkit's.
  bool OnInit() override { return true; }
};

std::mutex logMutex;
std::vector<std::string> loggedProblems;

class CollectingLog : public wxLog {
 protected:
  void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
    if (level > wxLOG_Warning) return;
    std::lock_guard lock(logMutex);
    loggedProblems.push_back(text.utf8_string());
  }
};

void failOnAssert(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "toolkit assertion in " << function.utf8_string() << ": " << condition.utf8_string() << " "
      << message.utf8_string();
}

}  // namespace

namespace guitest {

std::vector<std::string> TakeLoggedProblems() {
  std::lock_guard lock(logMutex);
  return std::exchange(loggedProblems, {});
}

}  // namespace guitest

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new GuiTestApp);
  wxSetAssertHandler(failOnAssert);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    fprintf(stderr, "gui_test: the toolkit could not start (is there a display?)\n");
    return 2;
  }
  delete wxLog::SetActiveTarget(new CollectingLog);
  int result = 0;
  {
    // Events are dispatched by the tests themselves (PumpUntil) through this loop.
    wxEventLoop loop;
    wxEventLoopActivator activate(&loop);
    result = RUN_ALL_TESTS();
  }
  wxTheApp->OnExit();
  wxEntryCleanup();
  return result;
}
