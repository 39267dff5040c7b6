// A private folder for one test, removed when the test is done with it.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder (mode 0700) under $TMPDIR or /tmp whose name starts with `prefix`. Declare it
// before everything that writes into it (child processes, a frame whose workers write the
// cache), so that those have stopped by the time it goes: its removal comes last. A folder that
// cannot be removed leaves a warning line on standard error and never fails the test.
class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // False when the folder could not be made; path() is then empty.
  bool Made() const { return !m_path.empty(); }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Removes `path` and everything below it. A failure is reported as one warning line on
// standard error and returned as false; it is never a test failure.
bool removeTree(const std::filesystem::path& path);

}  // namespace testsupport
