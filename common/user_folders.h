// The user's own folders and files: where this program keeps per-user files, folders that only
// the user can enter, and files replaced whole so that no reader ever sees half of one.
// Paths are UTF-8 on every system.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The folder for files the program can lose at any time (the scanner's debug copy):
// $XDG_CACHE_HOME (default ~/.cache) + "/Chipsentinel/Foldwatch" on POSIX systems, the user's
// local application data folder + "\Chipsentinel\Foldwatch" on Windows.
std::string userCacheFolder();

// The folder for files the program keeps and the user would miss (the card templates learned
// from a poker client): $XDG_DATA_HOME (default ~/.local/share) + "/Chipsentinel/Foldwatch" on
// POSIX systems, the user's local application data folder + "\Chipsentinel\Foldwatch" on
// Windows (the same folder as userCacheFolder there).
std::string userDataFolder();

#ifndef _WIN32
// $`variable` when it holds an absolute path (the XDG rules ignore a relative one), else
// $HOME followed by `fallbackUnderHome`, e.g. xdgBaseDirectory("XDG_CACHE_HOME", "/.cache").
std::string xdgBaseDirectory(const char* variable, const char* fallbackUnderHome);
#endif

// Creates every missing folder of `dir` (an absolute path). On POSIX systems each new folder
// gets mode 0700 whatever the umask; on Windows the folders inherit the access rules of the
// user's profile folder they are made in. Folders that exist already are left as they are.
void makePrivateFolders(const std::string& dir);

// Replaces the file at `path` by `bytes`, whole: they go to a fresh temporary file beside it
// (on POSIX systems mode 0600 from its creation, never a file someone planted there), which is
// then renamed over `path`. On any failure the temporary file is removed, `path` is left as
// it was and the result is false, with the system's error code (errno, or GetLastError on
// Windows) still telling why.
bool replaceFileWhole(const std::string& path, std::string_view bytes);

}  // namespace common
