#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/debug_output.h"
#include "watch/card_scan.h"

namespace watch {
namespace {

constexpr std::uint8_t kGreen = 2;  // the table; no template uses it
constexpr std::uint8_t kOther = 1;  // a colour for damaged pixels; no template uses it

void stamp(Image4& image, const Image4& templ, int x, int y) {
  if (x < 0 || y < 0 || x + templ.width() > image.width() || y + templ.height() > image.height()) {
    ADD_FAILURE() << "stamp at (" << x << ", " << y << ") leaves the image";
    return;
  }
  for (int i = 0; i < templ.width(); ++i) {
    for (int j = 0; j < templ.height(); ++j) image.setIndex(x + i, y + j, templ.index(i, j));
  }
}

// A 5 x 24 template whose bottom-left pixel (black) occurs nowhere else in it, so that in a
// green image only the position where it was stamped gets past its first pixel.
Image4 uniqueCornerTemplate() {
  std::mt19937 rng(99);
  const std::uint8_t colours[] = {7, 8, 9, 15};
  Image4 templ(5, 24);
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 24; ++j) templ.setIndex(i, j, colours[rng() % 4]);
  }
  templ.setIndex(0, 0, 0);
  return templ;
}

TEST(FindTemplateTest, CountsDifferingPixelsColumnByColumnFromTheBottom) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> differing;  // template pixels (i, j) damaged in the image
    bool found;
    int score;
  };
  const Case cases[] = {
      {"exact", {}, true, 120},
      {"5 scattered", {{1, 0}, {2, 5}, {3, 9}, {4, 23}, {0, 23}}, true, 115},
      {"6 scattered", {{1, 0}, {2, 5}, {3, 9}, {4, 22}, {4, 23}, {0, 23}}, false, 114},
      {"5 at the top of column 0", {{0, 19}, {0, 20}, {0, 21}, {0, 22}, {0, 23}}, true, 115},
      // Column-major from the bottom: the sixth miss comes after 18 matches (row by row it
      // would come after 110, top down at once).
      {"6 at the top of column 0",
       {{0, 18}, {0, 19}, {0, 20}, {0, 21}, {0, 22}, {0, 23}},
       false,
       18},
      {"only the bottom-left", {{0, 0}}, false, 0},
      {"the one above the bottom-left", {{0, 1}}, true, 119},
  };
  const Image4 templ = uniqueCornerTemplate();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image4 image(12, 32, kGreen);
    stamp(image, templ, 3, 4);
    for (const auto& [i, j] : c.differing) image.setIndex(3 + i, 4 + j, kOther);
    const TemplateMatch match = FindTemplate(image, templ);
    EXPECT_EQ(match.found, c.found);
    EXPECT_EQ(match.score, c.score);
    if (c.found) {
      EXPECT_EQ(match.x, 3);
      EXPECT_EQ(match.y, 4);
    }
  }
}

TEST(FindTemplateTest, TheFirstPassingPositionWinsSmallerXThenSmallerY) {
  struct Placement {
    int x, y;
    int damaged;  // pixels of this copy changed (from the top of the last column down)
  };
  struct Case {
    std::vector<Placement> placements;
    int x, y, score;
  };
  const Case cases[] = {
      {{{3, 30, 0}, {3, 2, 0}}, 3, 2, 120},
      {{{10, 0, 0}, {2, 33, 0}}, 2, 33, 120},
      {{{15, 0, 0}, {0, 36, 0}, {8, 5, 0}}, 0, 36, 120},
      // A passing copy is taken even when a better one comes later in the order.
      {{{2, 30, 4}, {9, 0, 0}}, 2, 30, 116},
      {{{2, 30, 6}, {9, 0, 3}}, 9, 0, 117},
      // The last positions of both loops are searched.
      {{{15, 36, 0}}, 15, 36, 120},
  };
  const Image4 templ = uniqueCornerTemplate();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "expected (" << c.x << ", " << c.y << ")");
    Image4 image(20, 60, kGreen);
    for (const auto& p : c.placements) {
      stamp(image, templ, p.x, p.y);
      for (int d = 0; d < p.damaged; ++d) image.setIndex(p.x + 4, p.y + 23 - d, kOther);
    }
    const TemplateMatch match = FindTemplate(image, templ);
    EXPECT_TRUE(match.found);
    EXPECT_EQ(match.x, c.x);
    EXPECT_EQ(match.y, c.y);
    EXPECT_EQ(match.score, c.score);
  }
}

TEST(FindTemplateTest, EveryPassingPositionInTheSearchOrderUpToTheLimit) {
  struct Placement {
    int x, y;
    int damaged;  // pixels of this copy changed (from the top of the last column down)
  };
  struct Case {
    std::vector<Placement> placements;
    std::size_t limit;
    std::vector<std::pair<int, int>> expected;  // (x, y) in order
  };
  const Case cases[] = {
      {{}, 5, {}},
      {{{3, 30, 0}}, 5, {{3, 30}}},
      {{{10, 0, 0}, {2, 33, 0}, {2, 1, 0}}, 5, {{2, 1}, {2, 33}, {10, 0}}},
      {{{10, 0, 0}, {2, 33, 0}, {2, 1, 0}}, 2, {{2, 1}, {2, 33}}},
      {{{10, 0, 0}, {2, 33, 0}}, 0, {}},
      // A copy with 5 differing pixels counts, one with 6 does not.
      {{{2, 30, 5}, {9, 0, 6}, {15, 36, 0}}, 5, {{2, 30}, {15, 36}}},
  };
  const Image4 templ = uniqueCornerTemplate();
  for (const auto& c : cases) {
    Image4 image(20, 60, kGreen);
    std::string placed;
    for (const auto& p : c.placements) {
      stamp(image, templ, p.x, p.y);
      for (int d = 0; d < p.damaged; ++d) image.setIndex(p.x + 4, p.y + 23 - d, kOther);
      placed += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") -" +
                std::to_string(p.damaged);
    }
    SCOPED_TRACE("placed" + placed + ", limit " + std::to_string(c.limit));
    const std::vector<TemplateMatch> matches = FindTemplateMatches(image, templ, c.limit);
    std::vector<std::pair<int, int>> positions;
    for (const TemplateMatch& m : matches) {
      EXPECT_TRUE(m.found);
      EXPECT_GE(m.score, 115);
      positions.push_back({m.x, m.y});
    }
    EXPECT_EQ(positions, c.expected);
    // The first is FindTemplate's answer.
    const TemplateMatch first = FindTemplate(image, templ);
    if (!matches.empty()) {
      EXPECT_TRUE(first.found);
      EXPECT_EQ(std::make_pair(first.x, first.y), positions.front());
      EXPECT_EQ(first.score, matches.front().score);
    } else if (c.limit > 0) {
      EXPECT_FALSE(first.found);
    }
  }
}

TEST(FindTemplateTest, ImagesTooSmallOrEmptyFindNothing) {
  const Image4 templ = uniqueCornerTemplate();
  Image4 exact(5, 24);
  stamp(exact, templ, 0, 0);
  EXPECT_TRUE(FindTemplate(exact, templ).found);

  Image4 narrow(4, 30, kGreen);
  Image4 low(9, 23, kGreen);
  for (const Image4& image : {narrow, low, Image4()}) {
    const TemplateMatch match = FindTemplate(image, templ);
    EXPECT_FALSE(match.found);
    EXPECT_EQ(match.score, 0);
  }
  EXPECT_FALSE(FindTemplate(exact, Image4()).found);
}

TEST(CardTemplatesTest, ResourceNamesUseRankLettersAndALowercaseSuit) {
  const std::tuple<int, int, const char*> cases[] = {
      {2, 0, "IDB_PARTY_2c"},  {9, 1, "IDB_PARTY_9d"},  {10, 2, "IDB_PARTY_Th"},
      {11, 3, "IDB_PARTY_Js"}, {12, 0, "IDB_PARTY_Qc"}, {13, 1, "IDB_PARTY_Kd"},
      {14, 0, "IDB_PARTY_Ac"}, {14, 3, "IDB_PARTY_As"},
  };
  for (const auto& [rank, suit, name] : cases) {
    EXPECT_EQ(CardTemplates::ResourceName(rank, suit), name);
  }
}

// Every card's name in the scan order 2c, 2d, 2h, 2s, 3c, ..., As.
std::vector<std::string> namesInScanOrder() {
  std::vector<std::string> names;
  for (char rank : std::string("23456789TJQKA")) {
    for (char suit : std::string("cdhs")) names.push_back(std::string("IDB_PARTY_") + rank + suit);
  }
  return names;
}

// Made-up templates for the 52 cards, shaped like the real ones where the scan depends on it:
// every card shares its first column (a black bottom-left pixel under white), so a rank-2
// template scores well on any card, and differs in the other four columns.
class FakeResources {
 public:
  FakeResources() {
    std::mt19937 rng(4321);
    const std::uint8_t colours[] = {0, 7, 8, 9, 15};
    for (const auto& name : namesInScanOrder()) {
      Image4 templ(5, 24, 15);
      templ.setIndex(0, 0, 0);
      for (int i = 1; i < 5; ++i) {
        for (int j = 0; j < 24; ++j) templ.setIndex(i, j, colours[rng() % 5]);
      }
      m_images.emplace(name, templ);
    }
  }

  const Image4& image(int rank, int suit) const {
    return m_images.at(CardTemplates::ResourceName(rank, suit));
  }
  void hide(const std::string& name) { m_hidden.insert(name); }

  CardTemplates::Loader loader() {
    return [this](const std::string& name) -> std::optional<Image4> {
      requested.push_back(name);
      if (m_hidden.count(name) != 0) return std::nullopt;
      return m_images.at(name);
    };
  }

  std::vector<std::string> requested;

 private:
  std::map<std::string, Image4> m_images;
  std::set<std::string> m_hidden;
};

struct Found {
  int rank, suit, slot;
  friend bool operator==(const Found&, const Found&) = default;
};

std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "rank " << f.rank << " suit " << f.suit << " slot " << f.slot;
}

class PartyScanTest : public testing::Test {
 protected:
  PartyScanTest()
      : templates(resources.loader(),
                  [this](const std::string& name) { missing.push_back(name); }) {}

  ScanSummary scan(const Image4& image, ScanMode mode) {
    found.clear();
    return partyScan(image, mode, templates, [this](common::CanvasCard card, int slot) {
      found.push_back({card.rank, card.suit, slot});
    });
  }

  FakeResources resources;
  std::vector<std::string> missing;
  CardTemplates templates;
  std::vector<Found> found;
};

TEST_F(PartyScanTest, TriesEveryCardInOrderAndLoadsEachTemplateOnce) {
  Image4 board(boardRegion.width(), boardRegion.height(), kGreen);
  stamp(board, resources.image(14, 3), 200, 6);
  stamp(board, resources.image(2, 1), 10, 2);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const ScanSummary summary = scan(board, ScanMode::kBoard);
    EXPECT_EQ(found, (std::vector<Found>{{2, 1, 2}, {14, 3, 5}}));
    EXPECT_EQ(summary.templatesTried, 52);
    EXPECT_EQ(summary.bestScore, 120);
    EXPECT_FALSE(summary.templateMissing);
    EXPECT_EQ(resources.requested, namesInScanOrder());
  }
  EXPECT_TRUE(missing.empty());
}

TEST_F(PartyScanTest, APlainCaptureStopsAfterTheRankTwoTemplates) {
  const std::vector<std::string> rankTwo = {"IDB_PARTY_2c", "IDB_PARTY_2d", "IDB_PARTY_2h",
                                            "IDB_PARTY_2s"};
  for (int colour = 0; colour < 16; ++colour) {
    // Black, silver and grey are the bottom-left colours of the real rank-2 templates.
    if (colour == 0 || colour == 7 || colour == 8) continue;
    SCOPED_TRACE(testing::Message() << "colour " << colour);
    const Image4 seat(41, 48, static_cast<std::uint8_t>(colour));
    const ScanSummary summary = scan(seat, ScanMode::kHole);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(summary.templatesTried, 4);
    EXPECT_LT(summary.bestScore, 10);
    // Loaded once by the first capture, kept for the others.
    EXPECT_EQ(resources.requested, rankTwo);
  }
  // No seat chosen: the image stays empty.
  EXPECT_EQ(scan(Image4(), ScanMode::kHole).templatesTried, 4);
  EXPECT_TRUE(found.empty());
}

TEST_F(PartyScanTest, BoardSlotIsXDividedBy58PlusTwo) {
  const std::pair<int, int> cases[] = {{0, 2},   {57, 2},  {58, 3}, {120, 4},
                                       {231, 5}, {232, 6}, {253, 6}};
  for (const auto& [x, slot] : cases) {
    SCOPED_TRACE(testing::Message() << "x " << x);
    Image4 board(boardRegion.width(), boardRegion.height(), kGreen);
    stamp(board, resources.image(13, 2), x, 12);
    scan(board, ScanMode::kBoard);
    EXPECT_EQ(found, (std::vector<Found>{{13, 2, slot}}));
  }
}

TEST_F(PartyScanTest, HoleSlotIsXDividedBy20) {
  struct Case {
    int seat, x, slot;
  };
  // Seats 1 and 8 are wide enough to reach a third slot, the first of the flop.
  const Case cases[] = {{1, 0, 0},  {1, 19, 0}, {1, 20, 1}, {1, 39, 1}, {1, 40, 2},
                        {1, 51, 2}, {8, 0, 0},  {8, 19, 0}, {8, 20, 1}, {8, 39, 1},
                        {8, 40, 2}, {8, 56, 2}, {10, 32, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "seat " << c.seat << " x " << c.x);
    const Region& region = seatHoleRegions[static_cast<std::size_t>(c.seat - 1)];
    Image4 seat(region.width(), region.height(), kGreen);
    stamp(seat, resources.image(5, 0), c.x, region.height() - 24);
    scan(seat, ScanMode::kHole);
    EXPECT_EQ(found, (std::vector<Found>{{5, 0, c.slot}}));
  }
}

TEST_F(PartyScanTest, AFullBoardIsReportedInCardOrder) {
  Image4 board(boardRegion.width(), boardRegion.height(), kGreen);
  const Found cards[] = {{12, 1, 2}, {3, 3, 3}, {12, 0, 4}, {7, 2, 5}, {2, 0, 6}};
  for (const auto& card : cards) {
    stamp(board, resources.image(card.rank, card.suit), 58 * (card.slot - 2) + 15, 5);
  }
  scan(board, ScanMode::kBoard);
  EXPECT_EQ(found, (std::vector<Found>{{2, 0, 6}, {3, 3, 3}, {7, 2, 5}, {12, 0, 4}, {12, 1, 2}}));
}

TEST_F(PartyScanTest, AMissingTemplateIsReportedByNameAndEndsTheScan) {
  resources.hide("IDB_PARTY_5h");
  Image4 board(boardRegion.width(), boardRegion.height(), kGreen);
  stamp(board, resources.image(3, 0), 0, 0);    // before the missing one: found
  stamp(board, resources.image(14, 3), 70, 0);  // after it: never tried
  ScanSummary summary = scan(board, ScanMode::kBoard);
  EXPECT_TRUE(summary.templateMissing);
  EXPECT_EQ(summary.templatesTried, 4 * 3 + 2);
  EXPECT_EQ(missing, std::vector<std::string>{"IDB_PARTY_5h"});
  EXPECT_EQ(resources.requested.back(), "IDB_PARTY_5h");
  EXPECT_EQ(found, (std::vector<Found>{{3, 0, 2}}));

  // Nothing is kept for the missing one: the next scan asks for it again, and only for it.
  resources.requested.clear();
  summary = scan(board, ScanMode::kBoard);
  EXPECT_TRUE(summary.templateMissing);
  EXPECT_EQ(resources.requested, std::vector<std::string>{"IDB_PARTY_5h"});
  EXPECT_EQ(missing.size(), 2u);
}

// A clock that reads 0 at the scan's start and `fakeEndMs` at its end.
std::uint32_t fakeEndMs = 0;
int fakeReadings = 0;
std::uint32_t fakeClock() { return fakeReadings++ == 0 ? 0 : fakeEndMs; }

TEST_F(PartyScanTest, WritesTheTimingLineOnlyWhenSlowerThan20Ms) {
  const std::pair<std::uint32_t, std::vector<std::string>> cases[] = {
      {0, {}}, {20, {}}, {21, {"partyScan() : took 21ms!\n"}}};
  const Image4 seat(40, 46, kGreen);
  for (const auto& [elapsedMs, expected] : cases) {
    SCOPED_TRACE(elapsedMs);
    std::vector<std::string> lines;
    platform::DebugCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    fakeEndMs = elapsedMs;
    fakeReadings = 0;
    partyScan(
        seat, ScanMode::kHole, templates, [](common::CanvasCard, int) {}, fakeClock);
    EXPECT_EQ(lines, expected);
  }
}

}  // namespace
}  // namespace watch
