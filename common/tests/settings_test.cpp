#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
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
  // A folder that cannot be removed is not the test's fault.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  std::string folder() const { return m_root + "/Chipsentinel"; }
  std::string path() const { return folder() + "/Foldwatch.conf"; }

  std::string m_root;
};

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// The names in `dir`, sorted.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The toolkit's error messages while it lives (they would go to standard error otherwise).
class CapturedErrors : public wxLog {
 public:
  CapturedErrors() : m_previous(wxLog::SetActiveTarget(this)) {}
  ~CapturedErrors() override { wxLog::SetActiveTarget(m_previous); }
  CapturedErrors(const CapturedErrors&) = delete;
  CapturedErrors& operator=(const CapturedErrors&) = delete;

  std::vector<std::string> messages;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
    if (level <= wxLOG_Error) messages.push_back(text.utf8_string());
  }

 private:
  wxLog* m_previous;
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

// A directory in the file's place cannot be replaced; nothing may be left behind trying.
TEST_F(SettingsTest, DirectoryInPlaceOfTheFileLeavesNoStrayFile) {
  fs::create_directories(path());
  for (int start = 0; start < 3; ++start) {
    CapturedErrors errors;
    Settings settings(path());
    EXPECT_FALSE(settings.WriteInt("AlwaysOnTop", start));
    // Kept for this run all the same.
    EXPECT_EQ(settings.ReadInt("AlwaysOnTop", -1), start);
    EXPECT_EQ(errors.messages.size(), 1u) << testing::PrintToString(errors.messages);
  }
  EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"Foldwatch.conf"});
  EXPECT_TRUE(fs::is_directory(path()));
  EXPECT_TRUE(fs::is_empty(path()));
}

// The file holds the stats link's login: only its owner may read it, whatever the umask, and
// a file left readable by an earlier version is made private.
TEST_F(SettingsTest, FileIsPrivate) {
  // No umask to hide a file created readable by others.
  struct NoUmask {
    mode_t saved = ::umask(0);
    ~NoUmask() { ::umask(saved); }
  } noUmask;
  for (const bool existedReadable : {false, true}) {
    SCOPED_TRACE(existedReadable ? "file was 0644" : "new file");
    fs::remove_all(folder());
    if (existedReadable) {
      writeFile(path(), "NetWindow=1\n");
      ::chmod(path().c_str(), 0644);
    }
    Settings settings(path());
    ASSERT_TRUE(settings.WriteString("StatsLogin", "BAWLU yfh"));
    struct stat info {};
    ASSERT_EQ(::stat(path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"Foldwatch.conf"});
  }
}

// A settings file that is a symbolic link is written through it: the link stays, its target
// gets the settings, and no copy of the target's text appears in the link's place.
TEST_F(SettingsTest, SymbolicLinkIsWrittenThrough) {
  struct Case {
    const char* name;
    const char* link;        // the link's text
    const char* second;      // a second link that the first leads to (its text), or nullptr
    const char* target;      // where the settings end up, under m_root
    const char* storedText;  // the target's text before start, nullptr for none
  };
  const Case cases[] = {
      {"absolute", "$ROOT/dotfiles/Foldwatch.conf", nullptr, "dotfiles/Foldwatch.conf",
       "AlwaysOnTop=7\n"},
      {"relative", "../dotfiles/Foldwatch.conf", nullptr, "dotfiles/Foldwatch.conf",
       "AlwaysOnTop=7\n"},
      {"chain", "../chain/first.conf", "../dotfiles/Foldwatch.conf", "dotfiles/Foldwatch.conf",
       "AlwaysOnTop=7\n"},
      {"dangling", "../dotfiles/Foldwatch.conf", nullptr, "dotfiles/Foldwatch.conf", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(m_root);
    fs::create_directories(folder());
    fs::create_directories(m_root + "/dotfiles");
    std::string linkText = c.link;
    if (linkText.starts_with("$ROOT")) linkText.replace(0, 5, m_root);
    ASSERT_EQ(::symlink(linkText.c_str(), path().c_str()), 0);
    if (c.second != nullptr) {
      fs::create_directories(m_root + "/chain");
      ASSERT_EQ(::symlink(c.second, (m_root + "/chain/first.conf").c_str()), 0);
    }
    const std::string target = m_root + "/" + c.target;
    if (c.storedText != nullptr) writeFile(target, c.storedText);

    {
      Settings settings(path());
      EXPECT_EQ(settings.ReadInt("AlwaysOnTop", 0), c.storedText != nullptr ? 7 : 0);
      ASSERT_TRUE(settings.WriteInt("NetWindow", 1));
    }
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(readFile(target),
              std::string(c.storedText != nullptr ? c.storedText : "") + "NetWindow=1\n");
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"Foldwatch.conf"});
    Settings reopened(path());
    EXPECT_EQ(reopened.ReadInt("NetWindow", 0), 1);
  }
}

// A file far larger than any settings of ours is refused at once with the toolkit's error
// message; the program starts with the defaults and the file stays as it was.
TEST_F(SettingsTest, OversizedFileIsRefusedAndLeftAlone) {
  for (const std::size_t size : {Settings::kMaxFileBytes, Settings::kMaxFileBytes + 1}) {
    SCOPED_TRACE(size);
    std::string text = "AlwaysOnTop=7\n";
    for (int key = 0; text.size() + 32 < size; ++key) text += "k" + std::to_string(key) + "=1\n";
    text += "#" + std::string(size - text.size() - 2, '-') + "\n";  // to the exact size
    writeFile(path(), text);
    const bool refused = size > Settings::kMaxFileBytes;

    CapturedErrors errors;
    const auto start = std::chrono::steady_clock::now();
    Settings settings(path());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_EQ(errors.messages.size(), refused ? 1u : 0u) << testing::PrintToString(errors.messages);
    EXPECT_EQ(settings.ReadInt("AlwaysOnTop", 0), refused ? 0 : 7);
    EXPECT_EQ(settings.WriteInt("NetWindow", 1), !refused);
    if (refused) {
      EXPECT_TRUE(readFile(path()) == text) << "the refused file was changed";
    }
  }
}

TEST(SettingsPathTest, FollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string savedValue = saved != nullptr ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/xdg-here", 1);
  EXPECT_EQ(Settings::DefaultLocation(), "/tmp/xdg-here/Chipsentinel/Foldwatch.conf");
  ::setenv("XDG_CONFIG_HOME", "", 1);  // empty counts as unset
  ASSERT_NE(std::getenv("HOME"), nullptr);
  EXPECT_EQ(Settings::DefaultLocation(),
            std::string(std::getenv("HOME")) + "/.config/Chipsentinel/Foldwatch.conf");
  if (saved != nullptr) ::setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace common
