// The program's entry point: the toolkit's own, with MainApp as the application object.
#include <wx/app.h>

#include "app/main_app.h"

wxIMPLEMENT_APP(app::MainApp);
