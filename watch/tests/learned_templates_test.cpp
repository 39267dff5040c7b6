/*
 * Tests how learned card templates are named, placed and kept on disk. safeLookName and
 * learnedCardsFolder turn a look's name into one folder, and learnedCardFileName names each card's
 * file in it. LearnedTemplates writes each added strip there as a BMP, reads the folder back on
 * Load, and removes files on Drop and ForgetAll. Files it cannot use are skipped with a debug
 * line. The fixture gives each test a fresh temporary root that is never created in advance and is
 * deleted afterwards.
 */
#include "watch/learned_templates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/debug_output.h"

namespace watch {
namespace {

namespace fs = std::filesystem;

// Going by the table, each byte that is not a letter, digit, '-' or '_' becomes '_', so both UTF-8
// bytes of é give two. An empty name becomes "default". Device names in any case, like CON or
// Com1, get a trailing '_', but COM10 and CONSOLE do not. Anything past 64 characters is cut off.
TEST(SafeLookNameTest, KeepsTheNameInsideItsFolder) {
  struct Case {
    std::string look;
    std::string folder;
  };
  const Case cases[] = {
      {"PartyTable", "PartyTable"},
      {"Poker-Client_2", "Poker-Client_2"},
      {"", "default"},
      {".", "_"},
      {"..", "__"},
      {"../../etc/passwd", "______etc_passwd"},
      {"a/b\\c:d", "a_b_c_d"},
      {"C:\\Windows", "C__Windows"},
      {std::string("nul\0x", 5), "nul_x"},
      {"Tabl\xc3\xa9", "Tabl__"},
      {"with space.exe", "with_space_exe"},
      {"CON", "CON_"},
      {"nul", "nul_"},
      {"Com1", "Com1_"},
      {"LPT9", "LPT9_"},
      {"COM10", "COM10"},
      {"CONSOLE", "CONSOLE"},
      {std::string(100, 'x'), std::string(64, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(safeLookName(c.look), c.folder) << "look «" << c.look << "»";
  }
}

// The look's name goes through safeLookName here too, so "../x" ends up as the folder "___x" and
// not one level up.
TEST(LearnedCardsFolderTest, IsTheLooksFolderUnderCardsInTheUsersData) {
#ifdef _WIN32
  const char* localAppData = std::getenv("LOCALAPPDATA");
  ASSERT_NE(localAppData, nullptr);
  EXPECT_EQ(learnedCardsFolder("../x"),
            std::string(localAppData) + "\\Chipsentinel\\Foldwatch\\cards\\___x");
#else
  // The old value is saved and put back afterwards, because setenv changes the variable for every
  // later test in the same process.
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::string restore = saved != nullptr ? saved : "";
  ::setenv("XDG_DATA_HOME", "/somewhere/data", 1);
  EXPECT_EQ(learnedCardsFolder("../x"), "/somewhere/data/Chipsentinel/Foldwatch/cards/___x");
  if (saved != nullptr) {
    ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
#endif
}

// Ranks run from 2 to 14, and 10, 12 and 14 are written T, Q and A. Suits 0 to 3 are written c, d,
// h and s.
TEST(LearnedCardFileNameTest, RankLetterSuitLetterBmp) {
  EXPECT_EQ(learnedCardFileName({2, 0}), "2c.bmp");
  EXPECT_EQ(learnedCardFileName({10, 1}), "Td.bmp");
  EXPECT_EQ(learnedCardFileName({12, 2}), "Qh.bmp");
  EXPECT_EQ(learnedCardFileName({14, 3}), "As.bmp");
}

// A strip of palette indexes drawn from `seed`, so that every card's differs.
Image4 stripOf(unsigned seed) {
  // The same seed always gives the same strip, so a test can rebuild a card's expected strip from
  // its seed. Later tests use the card index k = (rank − 2)·4 + suit as that seed, so Td {10, 1}
  // is 33.
  std::mt19937 rng(seed);
  Image4 strip(kTemplateWidth, kTemplateHeight);
  for (int x = 0; x < strip.width(); ++x) {
    for (int y = 0; y < strip.height(); ++y) strip.setIndex(x, y, rng() % 16);
  }
  return strip;
}

class LearnedTemplatesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The steady clock count keeps each run's root separate. The folder is only named here, so
    // tests begin with nothing on disk.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_root = fs::temp_directory_path() / ("foldwatch-learned-" + std::to_string(stamp));
    m_folder = m_root / "cards" / "look";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }
  void write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(m_folder);
    std::ofstream out(m_folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // The names in the look's folder, sorted, so that a stray temporary file shows.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    // The error_code overload makes a missing folder give an empty list instead of throwing.
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, error)) {
      all.push_back(entry.path().filename().string());
    }
    std::sort(all.begin(), all.end());
    return all;
  }

  fs::path m_root;
  fs::path m_folder;
};

TEST_F(LearnedTemplatesTest, KeepsWhatItLearnsAcrossARestart) {
  LearnedTemplates learned(m_folder.string());
  // With no folder yet, Load finds nothing and must not create the folder.
  EXPECT_EQ(learned.Load(), 0);  // no folder yet: nothing learned, nothing made
  EXPECT_FALSE(fs::exists(m_folder));
  const common::CanvasCard cards[] = {{2, 0}, {10, 1}, {14, 3}};
  for (const auto& card : cards) {
    EXPECT_TRUE(learned.Add(card, stripOf(static_cast<unsigned>(knownIndex(card)))));
  }
  EXPECT_EQ(learned.count(), 3);
  EXPECT_EQ(names(), (std::vector<std::string>{"2c.bmp", "As.bmp", "Td.bmp"}));
#ifndef _WIN32
  // On POSIX the folder that Add creates is private to its owner, 0700.
  EXPECT_EQ(fs::status(m_folder).permissions() & fs::perms::all, fs::perms::owner_all);
#endif

  // A second instance reads only what is on disk, so this checks the files and not the first
  // object's memory.
  LearnedTemplates restarted(m_folder.string());
  EXPECT_EQ(restarted.Load(), 3);
  const KnownTemplates known = restarted.known();
  for (int k = 0; k < 52; ++k) {
    // Same order as knownIndex: k = 33 is {10, 1}, Td.
    const common::CanvasCard card{k / 4 + 2, k % 4};
    const bool learnedCard = card == cards[0] || card == cards[1] || card == cards[2];
    ASSERT_EQ(known[static_cast<std::size_t>(k)] != nullptr, learnedCard) << k;
    EXPECT_EQ(restarted.Get(card), known[static_cast<std::size_t>(k)]);
    if (learnedCard) {
      EXPECT_EQ(*restarted.Get(card), stripOf(static_cast<unsigned>(k))) << k;
    }
  }
}

TEST_F(LearnedTemplatesTest, DropAndForgetAllRemoveTheFiles) {
  LearnedTemplates learned(m_folder.string());
  for (int k = 0; k < 52; ++k) learned.Add({k / 4 + 2, k % 4}, stripOf(static_cast<unsigned>(k)));
  EXPECT_EQ(learned.count(), 52);
  EXPECT_EQ(names().size(), 52u);
  learned.Drop({13, 2});
  EXPECT_EQ(learned.Get({13, 2}), nullptr);
  EXPECT_EQ(learned.count(), 51);
  EXPECT_FALSE(fs::exists(m_folder / "Kh.bmp"));
  // A fresh load counts 51, which shows Drop deleted the file as well as the entry in memory.
  EXPECT_EQ(LearnedTemplates(m_folder.string()).Load(), 51);
  // A file of someone else's in the folder is left alone.
  write("notes.txt", {'h', 'i'});
  learned.ForgetAll();
  EXPECT_EQ(learned.count(), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(LearnedTemplates(m_folder.string()).Load(), 0);
}

TEST_F(LearnedTemplatesTest, DamagedOrWrongSizeFilesAreIgnoredWithADebugLine) {
  const std::vector<std::uint8_t> good = encodeBmp4(stripOf(1));
  std::vector<std::uint8_t> flipped = good;
  flipped[0] = 'X';  // not "BM"
  // A valid file followed by many zero bytes must still be rejected.
  std::vector<std::uint8_t> huge(100000, 0);
  std::copy(good.begin(), good.end(), huge.begin());
  struct Case {
    const char* file;
    std::vector<std::uint8_t> bytes;
  };
  // Empty, truncated, one byte short, wrong magic, three wrong sizes, oversized and not a BMP at
  // all. Each one should give a debug line and no template.
  const Case damaged[] = {
      {"2c.bmp", {}},
      {"2d.bmp", {good.begin(), good.begin() + 60}},
      {"2h.bmp", {good.begin(), good.end() - 1}},
      {"2s.bmp", flipped},
      {"3c.bmp", encodeBmp4(Image4(6, 24, 15))},
      {"3d.bmp", encodeBmp4(Image4(5, 23, 15))},
      {"3h.bmp", encodeBmp4(Image4(24, 5, 15))},
      {"3s.bmp", huge},
      {"4c.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'}},
  };
  for (const Case& c : damaged) write(c.file, c.bytes);
  write("As.bmp", good);
  // A folder where a card file should be counts as neither a template nor a debug line, as the
  // line count below shows.
  fs::create_directories(m_folder / "Ks.bmp");  // a folder in a card file's place

  std::vector<std::string> lines;
  {
    platform::DebugCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    LearnedTemplates learned(m_folder.string());
    EXPECT_EQ(learned.Load(), 1);
    EXPECT_NE(learned.Get({14, 3}), nullptr);
    for (const Case& c : damaged) {
      const std::string name = c.file;
      // The rank comes from one digit, which is enough only because every damaged file is a 2 to
      // 9.
      const common::CanvasCard card{name[0] - '0',
                                    static_cast<int>(std::string_view("cdhs").find(name[1]))};
      EXPECT_EQ(learned.Get(card), nullptr) << name;
    }
  }
  // There is exactly one line per damaged file, in the same card order as the array, and each one
  // ends in a newline.
  ASSERT_EQ(lines.size(), std::size(damaged));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find(damaged[i].file), std::string::npos) << lines[i];
    EXPECT_EQ(lines[i].back(), '\n');
  }
}

TEST_F(LearnedTemplatesTest, AStripOfAnotherSizeOrAnUnwritableFolderIsReported) {
  std::vector<std::string> lines;
  platform::DebugCapture capture([&](std::string_view line) { lines.emplace_back(line); });
  LearnedTemplates learned(m_folder.string());
  // A strip of any size other than the template size is refused with a debug line and never
  // stored.
  EXPECT_FALSE(learned.Add({5, 0}, Image4(5, 25, 15)));
  EXPECT_EQ(learned.Get({5, 0}), nullptr);
  ASSERT_EQ(lines.size(), 1u);

  // A file where the look's folder should be: nothing can be written, the strip is kept for
  // this run.
  fs::create_directories(m_folder.parent_path());
  // A plain file in the folder's place makes every write fail. Add then returns false but keeps
  // the strip for this run, and the debug line names the card's file.
  std::ofstream(m_folder) << "in the way";
  EXPECT_FALSE(learned.Add({5, 0}, stripOf(5)));
  EXPECT_NE(learned.Get({5, 0}), nullptr);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("5c.bmp"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace watch
