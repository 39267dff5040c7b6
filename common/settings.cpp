#include "common/settings.h"

#include <sys/stat.h>

#include <wx/fileconf.h>

#include <cerrno>
#include <cstdlib>

namespace common {

namespace {

// Creates every missing directory of `dir`, each with mode 0700 whatever the umask.
void makeDirectories(const std::string& dir) {
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string prefix = dir.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) == 0) ::chmod(prefix.c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

}  // namespace

Settings::Settings(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) makeDirectories(path.substr(0, slash));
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
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.config";
  }
  return base + "/Chipsentinel/Foldwatch.conf";
}

Settings& GetSettings() {
  static Settings* const settings = new Settings(Settings::DefaultPath());
  return *settings;
}

}  // namespace common
