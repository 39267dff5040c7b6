// Entry point of the test programs that drive real windows: a toolkit application without a
// main loop of its own, a toolkit assertion failing the test instead of opening a dialog, and
// messages collected.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>

#include "tests/support/gui_test_support.h"

namespace {

class GuiTestApp : public wxApp {
 public:
  // No command-line parsing: GoogleTest's options are not the toolkit's.
  bool OnInit() override { return true; }
};

void failOnAssert(const wxString& file, int line, const wxString& function,
                  const wxString& condition, const wxString& message) {
  ADD_FAILURE_AT(file.utf8_string().c_str(), line)
      << "toolkit assertion in " << function.utf8_string() << ": " << condition.utf8_string() << " "
      << message.utf8_string();
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxApp::SetInstance(new GuiTestApp);
  wxSetAssertHandler(failOnAssert);
  if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "%s: the toolkit could not start (is there a display?)\n", argv[0]);
    return 2;
  }
  guitest::CollectLoggedProblems();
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
