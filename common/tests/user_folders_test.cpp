/*
 * Tests the per-user folder helpers, each test against its own new folder. The fixture creates a
 * folder stamped with the clock under the system temp path, removes it afterwards and lists its
 * names, so a leftover temporary file shows up. The tests cover whole-file replacement (contents,
 * an embedded NUL, empty contents, mode 0600 on POSIX), failures that leave nothing behind, nested
 * folder creation with mode 0700, and the cache and data folder paths. On POSIX those paths are
 * driven by environment variables that the tests set and then restore.
 */
#include "common/user_folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace common {
namespace {

namespace fs = std::filesystem;

class UserFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The steady clock count makes the folder name differ between runs. create_directory returns
    // false when the name already exists, which stops the test.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_root = fs::temp_directory_path() / ("foldwatch-user-files-" + std::to_string(stamp));
    ASSERT_TRUE(fs::create_directory(m_root));
  }
  // A folder that cannot be removed is not the test's fault.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the folder, so that a stray temporary file shows.
  std::string names() const {
    std::string all;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_root)) {
      all += entry.path().filename().string() + " ";
    }
    return all;
  }

  fs::path m_root;
};

TEST_F(UserFilesTest, ReplacesTheFileWholeAndLeavesNothingBeside) {
  const fs::path file = m_root / "cards.bmp";
  ASSERT_TRUE(replaceFileWhole(file.string(), "first"));
  EXPECT_EQ(read(file), "first");
  // The explicit length 26 keeps the NUL and the 19 bytes after it; the C-string constructor would
  // stop at the NUL.
  const std::string bytes("second\0with a NUL and more", 26);
  ASSERT_TRUE(replaceFileWhole(file.string(), bytes));
  EXPECT_EQ(read(file), bytes);
  ASSERT_TRUE(replaceFileWhole(file.string(), ""));
  EXPECT_EQ(fs::file_size(file), 0u);
  EXPECT_EQ(names(), "cards.bmp ");
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // Only the permission bits are compared. 0600 is the mode mkostemp gives the temporary file, and
  // the rename keeps it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
#endif
}

TEST_F(UserFilesTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothing) {
  // The parent folder does not exist, so the temporary file cannot be created and the call fails
  // before writing anything.
  EXPECT_FALSE(replaceFileWhole((m_root / "missing" / "cards.bmp").string(), "bytes"));
  // A folder in the file's place cannot be replaced by a file.
  fs::create_directory(m_root / "taken");
  // The temporary file beside it is written, but renaming it onto a directory fails, and the
  // temporary must then be gone.
  EXPECT_FALSE(replaceFileWhole((m_root / "taken").string(), "bytes"));
  EXPECT_TRUE(fs::is_directory(m_root / "taken"));
  EXPECT_EQ(names(), "taken ");
}

TEST_F(UserFilesTest, MakesEveryMissingFolder) {
  const fs::path deep = m_root / "Chipsentinel" / "Foldwatch";
  makePrivateFolders(deep.string());
  EXPECT_TRUE(fs::is_directory(deep));
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(::stat(deep.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
#endif
  // mkdir fails on a folder that already exists, so chmod is skipped and the call ends quietly.
  makePrivateFolders(deep.string());  // already there: nothing changes, nothing fails
  EXPECT_TRUE(fs::is_directory(deep));
}

TEST(UserCacheFolder, IsTheProgramsFolderInTheUsersCache) {
#ifdef _WIN32
  const char* localAppData = std::getenv("LOCALAPPDATA");
  ASSERT_NE(localAppData, nullptr);
  EXPECT_EQ(userCacheFolder(), std::string(localAppData) + "\\Chipsentinel\\Foldwatch");
#else
  const char* saved = std::getenv("XDG_CACHE_HOME");
  // The old value is copied, because setenv may invalidate the pointer getenv returned.
  const std::string restore = saved != nullptr ? saved : "";
  ::setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
  EXPECT_EQ(userCacheFolder(), "/somewhere/cache/Chipsentinel/Foldwatch");
  if (saved != nullptr) {
    ::setenv("XDG_CACHE_HOME", restore.c_str(), 1);
  } else {
    ::unsetenv("XDG_CACHE_HOME");
  }
#endif
}

TEST(UserDataFolder, IsTheProgramsFolderInTheUsersData) {
#ifdef _WIN32
  const char* localAppData = std::getenv("LOCALAPPDATA");
  ASSERT_NE(localAppData, nullptr);
  EXPECT_EQ(userDataFolder(), std::string(localAppData) + "\\Chipsentinel\\Foldwatch");
#else
  const char* savedData = std::getenv("XDG_DATA_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::string restoreData = savedData != nullptr ? savedData : "";
  const std::string restoreHome = savedHome != nullptr ? savedHome : "";
  ::setenv("HOME", "/home/ann", 1);
  struct Case {
    const char* dataHome;  // nullptr: not set
    const char* folder;
  };
  const Case cases[] = {
      {"/somewhere/data", "/somewhere/data/Chipsentinel/Foldwatch"},
      {nullptr, "/home/ann/.local/share/Chipsentinel/Foldwatch"},
      // The XDG rules ignore a relative path.
      {"relative/data", "/home/ann/.local/share/Chipsentinel/Foldwatch"},
  };
  for (const Case& c : cases) {
    if (c.dataHome != nullptr) {
      ::setenv("XDG_DATA_HOME", c.dataHome, 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    // Cases 2 and 3 expect the same fallback path: an unset variable and a relative one are
    // treated alike.
    EXPECT_EQ(userDataFolder(), c.folder)
        << "XDG_DATA_HOME " << (c.dataHome ? c.dataHome : "unset");
  }
  if (savedData != nullptr) {
    ::setenv("XDG_DATA_HOME", restoreData.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  if (savedHome != nullptr) {
    ::setenv("HOME", restoreHome.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
#endif
}

}  // namespace
}  // namespace common
