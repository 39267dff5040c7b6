// The application object and the start-up sequence that opens the main frame.
#pragma once

#include <wx/app.h>

namespace app {

class MainFrame;

// Opens the program: wires the nuts alert, builds and shows the main frame ("Foldwatch" at
// (20, 20), 400 x 600) as the top window of `application`, applies and writes back the stored
// "AlwaysOnTop", and empties the card slots. Returns the frame. GUI thread.
MainFrame* StartUp(wxApp& application);

// The program's application object. Command-line arguments are ignored: OnInit does not
// run the toolkit's parser.
class MainApp : public wxApp {
 public:
  // StartUp; always true.
  bool OnInit() override;
};

}  // namespace app
