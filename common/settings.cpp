#include "common/settings.h"

#include <wx/fileconf.h>

#include "common/user_folders.h"

namespace common {

Settings::Settings(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) makePrivateFolders(path.substr(0, slash));
  // An explicit local file: without one wx would derive the name from the application
  // name, and the default store keeps values only in memory until it is destroyed.
  m_config = std::make_unique<wxFileConfig>(wxString(), wxString(), wxString::FromUTF8(path),
                                            wxString(), wxCONFIG_USE_LOCAL_FILE);
}

Settings::~Settings() = default;

long Settings::ReadInt(const std::string& key, long defaultValue) {
  std::lock_guard lock(m_mutex);
  long value = defaultValue;
  if (!m_config->Read(wxString::FromUTF8(key), &value)) return defaultValue;
  return value;
}

bool Settings::WriteInt(const std::string& key, long value) {
  std::lock_guard lock(m_mutex);
  // Flush writes a temporary file and renames it over the old one, so the file is always
  // whole, and the value is on disk before this returns.
  return m_config->Write(wxString::FromUTF8(key), value) && m_config->Flush();
}

std::string Settings::ReadString(const std::string& key, const std::string& defaultValue) {
  std::lock_guard lock(m_mutex);
  wxString value;
  if (!m_config->Read(wxString::FromUTF8(key), &value)) return defaultValue;
  return value.utf8_string();
}

bool Settings::WriteString(const std::string& key, const std::string& value) {
  std::lock_guard lock(m_mutex);
  return m_config->Write(wxString::FromUTF8(key), wxString::FromUTF8(value)) && m_config->Flush();
}

std::string Settings::DefaultPath() {
  return xdgBaseDirectory("XDG_CONFIG_HOME", "/.config") + "/Chipsentinel/Foldwatch.conf";
}

Settings& GetSettings() {
  static Settings* const settings = new Settings(Settings::DefaultPath());
  return *settings;
}

}  // namespace common
