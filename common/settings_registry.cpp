#include "common/settings.h"

#include <wx/config.h>

namespace common {

// The toolkit's configuration object of Windows with `location` as the application name, no
// vendor, no file names and style 0: HKEY_CURRENT_USER\Software\<location>, the name taken as
// it is ("Chipsentinel/Foldwatch" is one key). Each write is a registry call of its own, which
// keeps the value whatever becomes of the process.
Settings::Settings(const std::string& location)
    : m_config(std::make_unique<wxConfig>(wxString::FromUTF8(location), wxString(), wxString(),
                                          wxString(), 0)) {}

bool Settings::Store() { return m_config->Flush(); }

std::string Settings::DefaultLocation() { return "Chipsentinel/Foldwatch"; }

}  // namespace common
