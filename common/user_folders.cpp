#include "common/user_folders.h"

#include <sys/stat.h>

#include <cstdlib>

namespace common {

std::string xdgBaseDirectory(const char* variable, const char* fallbackUnderHome) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return value;
  }
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + fallbackUnderHome;
}

void makePrivateFolders(const std::string& dir) {
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string prefix = dir.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) == 0) ::chmod(prefix.c_str(), 0700);
    if (slash == std::string::npos) break;
  }
}

}  // namespace common
