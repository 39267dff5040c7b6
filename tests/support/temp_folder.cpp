/*
 * Creates a uniquely named folder with mkdtemp and removes it, with everything inside, on
 * destruction. Any removal failure is reported by removeTree.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace testsupport {

TempFolder::TempFolder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path; a relative or unset TMPDIR falls back to
  // /tmp.
  std::string pattern =
      (base != nullptr && *base == '/' ? std::string(base) : std::string("/tmp")) + "/" + prefix +
      "-XXXXXX";
  // mkdtemp fills in the XXXXXX in place; on failure m_path stays empty, so Made() is false.
  if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
}

TempFolder::~TempFolder() {
  if (Made()) removeTree(m_path);
}

bool removeTree(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload reports failure instead of throwing.
  std::filesystem::remove_all(path, error);
  if (!error) return true;
  std::fprintf(stderr, "warning: %s was not removed: %s\n", path.c_str(), error.message().c_str());
  return false;
}

}  // namespace testsupport
