// The user's own folders: where the XDG base directory rules put per-user files, and making
// folders that only the user can enter. POSIX systems only.
#pragma once

#include <string>

namespace common {

// $`variable` when it holds an absolute path (the XDG rules ignore a relative one), else
// $HOME followed by `fallbackUnderHome`, e.g. xdgBaseDirectory("XDG_CACHE_HOME", "/.cache").
std::string xdgBaseDirectory(const char* variable, const char* fallbackUnderHome);

// Creates every missing folder of `dir` (an absolute path), each with mode 0700 whatever the
// umask. Folders that exist already are left as they are.
void makePrivateFolders(const std::string& dir);

}  // namespace common
