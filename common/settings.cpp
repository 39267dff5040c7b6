/*
 * Every read and write takes the one mutex before touching the toolkit's configuration object. A
 * read falls back to the caller's default when the toolkit reports no value. A write returns true
 * only when the toolkit accepted it and Store() then made it lasting; a failed toolkit write skips
 * Store() altogether.
 */
#include "common/settings.h"

#include <wx/config.h>

namespace common {

Settings::~Settings() = default;

long Settings::ReadInt(const std::string& key, long defaultValue) {
  std::lock_guard lock(m_mutex);
  long value = defaultValue;
  if (!m_config->Read(wxString::FromUTF8(key), &value)) return defaultValue;
  return value;
}

bool Settings::WriteInt(const std::string& key, long value) {
  std::lock_guard lock(m_mutex);
  return m_config->Write(wxString::FromUTF8(key), value) && Store();
}

std::string Settings::ReadString(const std::string& key, const std::string& defaultValue) {
  std::lock_guard lock(m_mutex);
  wxString value;
  if (!m_config->Read(wxString::FromUTF8(key), &value)) return defaultValue;
  return value.utf8_string();
}

bool Settings::WriteString(const std::string& key, const std::string& value) {
  std::lock_guard lock(m_mutex);
  return m_config->Write(wxString::FromUTF8(key), wxString::FromUTF8(value)) && Store();
}

Settings& GetSettings() {
  // A function-local static is built only once, even when threads race on the first call.
  static Settings* const settings = new Settings(Settings::DefaultLocation());
  return *settings;
}

}  // namespace common
