// The settings store: integer keys in a per-user file that survives the program's abrupt end.
#pragma once

#include <memory>
#include <mutex>
#include <string>

class wxFileConfig;

namespace common {

// Settings ("AlwaysOnTop", "NetWindow", the stats link's host and login, ...) kept in one file.
// Every write reaches the file before it returns, because the program ends with _exit and never
// flushes on the way out. One lock around every call: the GUI thread and the link worker use it
// together. Any thread.
class Settings {
 public:
  // Keeps the settings in the file at `path`; the missing directories above it are created
  // with mode 0700 (the file holds the stats link's login).
  explicit Settings(const std::string& path);
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The stored value of `key`, or `defaultValue` when the key is missing or not a number.
  long ReadInt(const std::string& key, long defaultValue);
  // Stores `value` under `key`; false when the file could not be written.
  bool WriteInt(const std::string& key, long value);
  // The stored text of `key` (UTF-8), or `defaultValue` when the key is missing.
  std::string ReadString(const std::string& key, const std::string& defaultValue);
  // Stores `value` under `key`; false when the file could not be written.
  bool WriteString(const std::string& key, const std::string& value);

  // $XDG_CONFIG_HOME (default ~/.config) + "/Chipsentinel/Foldwatch.conf".
  static std::string DefaultPath();

 private:
  std::mutex m_mutex;
  std::unique_ptr<wxFileConfig> m_config;
};

// The program's store, on DefaultPath(); made on first use and never released. Any thread.
Settings& GetSettings();

}  // namespace common
