// The settings store: per-user keys that survive the program's abrupt end, in a file on POSIX
// systems and in the registry on Windows.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

class wxConfigBase;

namespace common {

// Settings ("AlwaysOnTop", "NetWindow", the stats link's host and login, ...) of one user.
// Every write is stored before it returns, because the program ends with _exit and never
// flushes on the way out. One lock around every call: the GUI thread and the link worker use it
// together. Any thread.
//
// On Windows the store is the toolkit's own: a key of the current user in the registry, which
// keeps each value as it is written. On POSIX systems it is one file, only ever replaced whole: a
// write goes to a temporary file beside it, created with mode 0600 (the file holds the stats link's
// login), which is renamed over the old one or removed again when that fails. A settings file that
// is a symbolic link is written through the link: the link's final target is the file that is read
// and replaced, so settings kept elsewhere (with the user's dotfiles, say) stay there and the link
// stays a link.
class Settings {
 public:
  // A settings file larger than this is refused (see the constructor). Ours holds a handful of
  // short keys; wxFileConfig's parsing time grows with the square of the number of keys (a
  // 4 MB file of short keys takes some 14 s), so a big file would freeze the start.
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;

  // Keeps the settings at `location`. On POSIX systems that is the file's path; the missing
  // directories above it are created with mode 0700. A file that cannot be used (larger than
  // kMaxFileBytes, not a regular file, unreadable) is reported with the toolkit's error log
  // and left untouched: the store then starts from the defaults and keeps what is written in
  // memory only. On Windows it is the key below HKEY_CURRENT_USER\Software.
  explicit Settings(const std::string& location);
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

  // The program's store: $XDG_CONFIG_HOME (default ~/.config) + "/Chipsentinel/Foldwatch.conf"
  // on POSIX systems, the key "Chipsentinel/Foldwatch" on Windows (what the toolkit's
  // configuration object makes of that application name).
  static std::string DefaultLocation();

 private:
  // Makes what was written lasting; false (after the toolkit's error log) when that fails.
  bool Store();

  std::mutex m_mutex;
  // The file that is read and replaced; empty when the file was refused (POSIX systems).
  std::string m_file;
  std::unique_ptr<wxConfigBase> m_config;
};

// The program's store, at DefaultLocation(); made on first use and never released. Any thread.
Settings& GetSettings();

}  // namespace common
