#include "common/settings.h"

#include <wx/config.h>

namespace common {

// The toolkit's configuration object of Windows: HKEY_CURRENT_USER\Software\<location>. Each
// write is a registry call of its own, which keeps the value whatever becomes of the process.
Settings::Settings(const std::string& location)
    : m_config(std::make_unique<wxConfig>(wxString::FromUTF8(location))) {}

bool Settings::Store() { return m_config->Flush(); }

std::string Settings::DefaultLocation() { return "Chipsentinel/Foldwatch"; }

}  // namespace common
