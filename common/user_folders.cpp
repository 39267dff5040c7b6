/*
 * POSIX versions of the folder helpers. Folder paths come from XDG environment variables, falling
 * back to HOME. Folders are created one path prefix at a time. A file is replaced by writing a new
 * temporary file beside it and renaming that over the target.
 */
#include "common/user_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace common {

std::string userCacheFolder() {
  return xdgBaseDirectory("XDG_CACHE_HOME", "/.cache") + "/Chipsentinel/Foldwatch";
}

std::string userDataFolder() {
  return xdgBaseDirectory("XDG_DATA_HOME", "/.local/share") + "/Chipsentinel/Foldwatch";
}

std::string xdgBaseDirectory(const char* variable, const char* fallbackUnderHome) {
  // An empty value also falls through, since value[0] is then the terminating NUL.
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return value;
  }
  const char* home = std::getenv("HOME");
  // With HOME unset, the result is the fallback alone, for example "/.cache".
  return std::string(home != nullptr ? home : "") + fallbackUnderHome;
}

void makePrivateFolders(const std::string& dir) {
  // The search starts at index 1 so a leading slash yields no empty prefix. For "/a/b" the
  // prefixes are "/a", then "/a/b" once find returns npos.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string prefix = dir.substr(0, slash);
    // chmod runs only after a successful mkdir. New folders end up 0700 whatever the umask, and
    // existing ones keep their mode.
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) == 0) ::chmod(prefix.c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

bool replaceFileWhole(const std::string& path, std::string_view bytes) {
  // mkostemp makes a new name with O_EXCL, so it never opens a file or link planted there.
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as a failure and ends the loop; EINTR retries the same write.
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  // A close that fails is a write that did not reach the file.
  written = ::close(fd) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  // errno is saved before unlink can overwrite it, so the caller still sees why the operation
  // failed.
  const int error = errno;
  ::unlink(temporary.c_str());
  errno = error;
  return false;
}

}  // namespace common
