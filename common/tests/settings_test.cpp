#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/settings.h"

namespace common {
namespace {

// A fresh directory under the system's temporary directory, removed afterwards.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "foldwatch-settings-XXXXXX");
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_root = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_root); }

  std::string path() const { return m_root + "/Chipsentinel/Foldwatch.conf"; }

  std::string m_root;
};

TEST_F(SettingsTest, MissingKeyGivesDefaultAndValuesComeBack) {
  Settings settings(path());
  EXPECT_EQ(settings.ReadInt("AlwaysOnTop", 0), 0);
  EXPECT_EQ(settings.ReadInt("NetWindow", 5), 5);
  ASSERT_TRUE(settings.WriteInt("AlwaysOnTop", 7));
  ASSERT_TRUE(settings.WriteInt("NetWindow", 0));
  EXPECT_EQ(settings.ReadInt("AlwaysOnTop", 0), 7);

  Settings reopened(path());
  EXPECT_EQ(reopened.ReadInt("AlwaysOnTop", 0), 7);
  EXPECT_EQ(reopened.ReadInt("NetWindow", 1), 0);
  EXPECT_EQ(reopened.ReadInt("Missing", -3), -3);
}

// Texts come back byte for byte, blanks, quotes, '=' and '#' included.
TEST_F(SettingsTest, TextsComeBackUnchanged) {
  const std::string texts[] = {"BAWLU yfh",
                               " padded ",
                               "a=b # not a comment",
                               "\"quoted\"",
                               "back\\slash",
                               "Hold\xE2\x80\x99"
                               "em \xC3\xBC",
                               ""};
  {
    Settings settings(path());
    EXPECT_EQ(settings.ReadString("StatsLogin", "default"), "default");
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      ASSERT_TRUE(settings.WriteString("Text" + std::to_string(i), texts[i]));
    }
  }
  Settings reopened(path());
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    EXPECT_EQ(reopened.ReadString("Text" + std::to_string(i), "missing"), texts[i]) << i;
  }
}

TEST_F(SettingsTest, DirectoriesAreCreatedPrivate) {
  const std::string deeper = m_root + "/a/b/Chipsentinel/Foldwatch.conf";
  Settings settings(deeper);
  ASSERT_TRUE(settings.WriteInt("AlwaysOnTop", 1));
  for (const char* dir : {"/a", "/a/b", "/a/b/Chipsentinel"}) {
    struct stat info {};
    ASSERT_EQ(::stat((m_root + dir).c_str(), &info), 0) << dir;
    EXPECT_TRUE(S_ISDIR(info.st_mode)) << dir;
    EXPECT_EQ(info.st_mode & 07777, 0700u) << dir;
  }
  EXPECT_TRUE(std::filesystem::exists(deeper));
}

// The program ends with _exit right after a settings command: the value written must be
// in the file already, with no destructor or flush at exit to help.
TEST_F(SettingsTest, WriteSurvivesAbruptEnd) {
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    static Settings* settings = new Settings(path());  // never destroyed, as in the program
    settings->WriteInt("AlwaysOnTop", 7);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);

  Settings settings(path());
  EXPECT_EQ(settings.ReadInt("AlwaysOnTop", 0), 7);
}

// The GUI thread and the link worker use the store at the same time.
TEST_F(SettingsTest, ConcurrentWritersLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kWrites = 25;
  {
    Settings settings(path());
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&settings, t] {
        const std::string key = "Key" + std::to_string(t);
        for (int i = 1; i <= kWrites; ++i) {
          settings.WriteInt(key, i);
          settings.ReadInt("Key0", 0);
        }
      });
    }
    for (auto& thread : threads) thread.join();
  }
  Settings reopened(path());
  for (int t = 0; t < kThreads; ++t)
    EXPECT_EQ(reopened.ReadInt("Key" + std::to_string(t), 0), kWrites) << "Key" << t;
}

TEST(SettingsPathTest, FollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string savedValue = saved != nullptr ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
  EXPECT_EQ(Settings::DefaultPath(), "/tmp/xdg-here/Chipsentinel/Foldwatch.conf");
  ::setenv("XDG_CONFIG_HOME", "", 1);  // empty counts as unset
  ASSERT_NE(std::getenv("HOME"), nullptr);
  EXPECT_EQ(Settings::DefaultPath(),
            std::string(std::getenv("HOME")) + "/.config/Chipsentinel/Foldwatch.conf");
  if (saved != nullptr) ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace common
