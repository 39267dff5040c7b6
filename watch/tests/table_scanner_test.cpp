#include "watch/table_scanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "watch/watched_window.h"

namespace watch {
namespace {

namespace fs = std::filesystem;

class ScratchFolder : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/foldwatch-scan-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
  }
  // Nothing else writes here by now; a folder that cannot be removed is not the test's fault.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }

  static std::vector<std::uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path m_root;
};

TEST_F(ScratchFolder, DebugCopyIsAWholeBmpInAPrivateFolder) {
  const fs::path path = m_root / "cache" / "Chipsentinel" / "Foldwatch" / "cards.bmp";
  Image4 image(56, 50, 2);
  image.setIndex(3, 4, 15);
  ASSERT_TRUE(WriteDebugCopy(image, path.string()));
  const std::vector<std::uint8_t> bytes = read(path);
  const std::optional<Image4> back = decodeBmp4(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, image);
  struct stat folder {};
  ASSERT_EQ(::stat(path.parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // Nothing left behind but the file itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);

  // Nothing captured: an empty file.
  ASSERT_TRUE(WriteDebugCopy(Image4(), path.string()));
  EXPECT_EQ(fs::file_size(path), 0u);
}

// A link planted where the copy goes is replaced, never followed.
TEST_F(ScratchFolder, DebugCopyReplacesALinkInsteadOfWritingThroughIt) {
  const fs::path victim = m_root / "victim";
  std::ofstream(victim) << "keep me";
  const fs::path path = m_root / "cards.bmp";
  fs::create_symlink(victim, path);
  ASSERT_TRUE(WriteDebugCopy(Image4(4, 4, 1), path.string()));
  EXPECT_FALSE(fs::is_symlink(path));
  std::ifstream in(victim);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
}

TEST_F(ScratchFolder, DebugCopyPathFollowsXdgCacheHome) {
  const char* old = std::getenv("XDG_CACHE_HOME");
  const std::string saved = old != nullptr ? old : "";
  setenv("XDG_CACHE_HOME", "/somewhere/cache", 1);
  EXPECT_EQ(DebugCopyPath(), "/somewhere/cache/Chipsentinel/Foldwatch/cards.bmp");
  setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(DebugCopyPath(),
            std::string(std::getenv("HOME")) + "/.cache/Chipsentinel/Foldwatch/cards.bmp");
  if (old != nullptr) {
    setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CACHE_HOME");
  }
}

// Without a watched window nothing is captured or found, and the seat's copy is empty.
TEST_F(ScratchFolder, NoWatchedWindowFindsNothing) {
  watchedWindow = platform::kNoWindow;
  int loads = 0;
  TableScanner scanner(
      [&](const std::string&) {
        ++loads;
        return std::optional<Image4>(Image4(5, 24, 0));
      },
      [](const std::string&) {});
  int placed = 0;
  const fs::path copy = m_root / "cards.bmp";
  std::ofstream(copy) << "old";
  scanner.ScanTable({[] { return 1; }, [&](common::CanvasCard, int) { ++placed; }, copy.string()});
  EXPECT_EQ(placed, 0);
  EXPECT_EQ(fs::file_size(copy), 0u);
}

}  // namespace
}  // namespace watch
