// The alt card look against the scanner: no built-in template matches any of its cards, yet
// strips cut from its own corner marks tell all 52 cards apart and find each in its slot, as
// templates that Foldwatch learns from such a client would.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "resources/card_art.h"
#include "resources/resources.h"
#include "tools/table-sim/card_looks.h"
#include "tools/table-sim/scenario.h"
#include "tools/table-sim/table_layout.h"
#include "tools/table-sim/tests/placed_cards.h"
#include "watch/card_scan.h"
#include "watch/image4.h"

namespace tablesim {
namespace {

constexpr int kCards = 52;

DealtCard cardAt(int k) { return {k / 4 + 2, k % 4}; }

const watch::Region& seatRegion(int seat) {
  return watch::seatHoleRegions[static_cast<std::size_t>(seat - 1)];
}

// One capture rectangle of a table, as the scanner reduces it, and the cards it shows.
struct Capture {
  std::string what;
  watch::Image4 image;
  watch::ScanMode mode = watch::ScanMode::kBoard;
  std::vector<Placed> expected;  // sorted
};

Capture capture(const Deal& deal, const watch::Region& region, watch::ScanMode mode, CardLook look,
                std::string what, std::vector<Placed> expected) {
  std::sort(expected.begin(), expected.end());
  return {
      std::move(what),
      watch::reduceToPalette(renderRegion(deal, region.x1, region.y1, region.x2, region.y2, look)),
      mode, std::move(expected)};
}

// Every card in every board position (board s shows cards s, s + 11, s + 22, ... modulo 52),
// and every card as the first and as the second hole card at every seat.
std::vector<Capture> captures(CardLook look) {
  std::vector<Capture> all;
  for (int s = 0; s < kCards; ++s) {
    Deal deal;
    std::vector<Placed> expected;
    std::string what = "board";
    for (int i = 0; i < kBoardCardCount; ++i) {
      const DealtCard card = cardAt((s + 11 * i) % kCards);
      deal.board.push_back(card);
      expected.push_back({card.rank, card.suit, i + 2});
      what += " " + cardText(card);
    }
    all.push_back(capture(deal, watch::boardRegion, watch::ScanMode::kBoard, look, what, expected));
  }
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    for (int k = 0; k < kCards; ++k) {
      const DealtCard a = cardAt(k);
      const DealtCard b = cardAt((k + 17) % kCards);
      Deal deal;
      deal.seats[static_cast<std::size_t>(seat - 1)] = std::array<DealtCard, 2>{a, b};
      all.push_back(capture(deal, seatRegion(seat), watch::ScanMode::kHole, look,
                            "seat " + std::to_string(seat) + " " + cardText(a) + " " + cardText(b),
                            {{a.rank, a.suit, 0}, {b.rank, b.suit, 1}}));
    }
  }
  return all;
}

// The 52 built-in templates as the program loads them, index 4 * (rank - 2) + suit.
std::vector<watch::Image4> builtInTemplates() {
  std::vector<watch::Image4> all;
  for (int k = 0; k < kCards; ++k) {
    const DealtCard card = cardAt(k);
    const std::string name = watch::CardTemplates::ResourceName(card.rank, card.suit);
    const auto bytes = resources::findResource(name);
    std::optional<watch::Image4> image;
    if (bytes) image = watch::decodeBmp4(*bytes);
    EXPECT_TRUE(image && image->width() == art::kStripWidth && image->height() == art::kStripHeight)
        << name;
    all.push_back(image.value_or(watch::Image4()));
  }
  return all;
}

// The kStripWidth x kStripHeight strip of `image` (y from the bottom, as the scanner's images
// are) whose top-left pixel is (left, top) counted from the image's top-left.
watch::Image4 cutStrip(const watch::Image4& image, int left, int top) {
  watch::Image4 strip(art::kStripWidth, art::kStripHeight);
  for (int y = 0; y < art::kStripHeight; ++y) {
    const int imageY = image.height() - 1 - (top + art::kStripHeight - 1 - y);
    for (int x = 0; x < art::kStripWidth; ++x) {
      strip.setIndex(x, y, image.index(left + x, imageY));
    }
  }
  return strip;
}

int differingPixels(const watch::Image4& a, const watch::Image4& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.index(x, y) != b.index(x, y) ? 1 : 0;
  }
  return count;
}

// The alt strips of the 52 faces, reduced, cut `dx` columns right of the alt corner strip.
std::vector<watch::Image4> altStrips(int dx) {
  const FaceOffset at = cornerStripOffset(CardLook::kAlt);
  std::vector<watch::Image4> strips;
  for (int k = 0; k < kCards; ++k) {
    const DealtCard card = cardAt(k);
    strips.push_back(cutStrip(
        watch::reduceToPalette(cardFaceOf(CardLook::kAlt, card.rank, card.suit)), at.x + dx, at.y));
  }
  return strips;
}

// The closest two of `strips`, for reports.
struct ClosestPair {
  int distance = art::kStripWidth * art::kStripHeight + 1;
  int a = 0;
  int b = 0;
};

ClosestPair closestPair(const std::vector<watch::Image4>& strips) {
  ClosestPair closest;
  for (int a = 0; a < kCards; ++a) {
    for (int b = a + 1; b < kCards; ++b) {
      const int d =
          differingPixels(strips[static_cast<std::size_t>(a)], strips[static_cast<std::size_t>(b)]);
      if (d < closest.distance) closest = {d, a, b};
    }
  }
  return closest;
}

std::string describe(const ClosestPair& pair) {
  return cardText(cardAt(pair.a)) + " and " + cardText(cardAt(pair.b)) + " differ in " +
         std::to_string(pair.distance) + " pixels";
}

const std::uint8_t kFaceIndex =
    watch::nearestPaletteIndex(kAltFaceColour[0], kAltFaceColour[1], kAltFaceColour[2]);

TEST(CardLooksTest, AltColoursStayApartInThePalette) {
  const auto index = [](const std::array<std::uint8_t, 3>& rgb) {
    return static_cast<int>(watch::nearestPaletteIndex(rgb[0], rgb[1], rgb[2]));
  };
  // The ink is neither the default art's (black 0, red 9) nor the face's nor the felt's.
  const std::vector<int> taken = {0, 9, index(kAltFaceColour), index(kTableColour)};
  for (const auto& ink : {kAltBlackInk, kAltRedInk}) {
    EXPECT_EQ(std::count(taken.begin(), taken.end(), index(ink)), 0) << index(ink);
  }
  EXPECT_NE(index(kAltBlackInk), index(kAltRedInk));
  EXPECT_NE(index(kAltBorderColour), index(kAltFaceColour));
  EXPECT_NE(index(kAltBorderColour), index(kTableColour));
}

// The alt faces lie where the default's do, so only the strips move; they must still lie in
// their capture rectangles, in their slots, clear of the card drawn over them.
TEST(CardLooksTest, AltStripsLieInTheirSlots) {
  EXPECT_NE(cornerStripOffset(CardLook::kAlt), cornerStripOffset(CardLook::kDefault));
  const auto inside = [](Point strip, const watch::Region& r) {
    return strip.x >= r.x1 && strip.y >= r.y1 && strip.x + art::kStripWidth <= r.x2 &&
           strip.y + art::kStripHeight <= r.y2;
  };
  for (int seat = 1; seat <= kSeatCount; ++seat) {
    const watch::Region& region = seatRegion(seat);
    for (int card = 0; card < 2; ++card) {
      const Point strip = holeStripPosition(seat, card, CardLook::kAlt);
      SCOPED_TRACE(testing::Message() << "seat " << seat << " card " << card << " strip at ("
                                      << strip.x << ", " << strip.y << ")");
      EXPECT_TRUE(inside(strip, region));
      EXPECT_EQ((strip.x - region.x1) / 20, card);
    }
    // The second face begins right of the first card's strip.
    EXPECT_GE(holeCardPosition(seat, 1).x,
              holeStripPosition(seat, 0, CardLook::kAlt).x + art::kStripWidth);
  }
  for (int i = 0; i < kBoardCardCount; ++i) {
    const Point strip = boardStripPosition(i, CardLook::kAlt);
    EXPECT_TRUE(inside(strip, watch::boardRegion)) << "board card " << i;
    EXPECT_EQ((strip.x - watch::boardRegion.x1) / 58 + 2, i + 2) << "board card " << i;
  }
}

TEST(CardLooksTest, AltFacesAreDrawnWithTheTableShowingThroughTheirCorners) {
  Deal deal;
  deal.seats[9] = std::array<DealtCard, 2>{{{12, 1}, {3, 3}}};  // seat 10: Qd 3s
  deal.board = {{14, 2}};
  const platform::RgbImage picture = renderTable(deal, CardLook::kAlt);
  const platform::RgbImage first = cardFaceOf(CardLook::kAlt, 12, 1);
  const Point firstAt = holeCardPosition(10, 0);
  // Where a face lets through, the picture shows `below(x, y)` (face coordinates).
  const auto expectFace = [&](const platform::RgbImage& face, Point at, int visibleWidth,
                              const auto& below) {
    int seeThrough = 0;
    int wrong = 0;
    for (int y = 0; y < face.height; ++y) {
      for (int x = 0; x < visibleWidth; ++x) {
        const std::uint8_t* own = face.at(x, y);
        const bool clear = std::equal(kSeeThrough.begin(), kSeeThrough.end(), own);
        seeThrough += clear ? 1 : 0;
        const std::array<std::uint8_t, 3> want =
            clear ? below(x, y) : std::array<std::uint8_t, 3>{own[0], own[1], own[2]};
        const std::uint8_t* got = picture.at(at.x + x, at.y + y);
        if (std::equal(want.begin(), want.end(), got)) continue;
        EXPECT_LT(wrong++, 1) << "face pixel (" << x << ", " << y << ") at (" << at.x << ", "
                              << at.y << ")";
      }
    }
    EXPECT_EQ(wrong, 0);
    return seeThrough;
  };
  const auto felt = [](int, int) { return kTableColour; };
  EXPECT_EQ(
      expectFace(cardFaceOf(CardLook::kAlt, 14, 2), boardCardPosition(0), art::kCardWidth, felt),
      12);
  EXPECT_EQ(expectFace(first, firstAt, 20, felt), 6);  // its left corners
  // The second card's top-left and bottom-left corners show the first card.
  const Point secondAt = holeCardPosition(10, 1);
  EXPECT_EQ(expectFace(cardFaceOf(CardLook::kAlt, 3, 3), secondAt, art::kCardWidth,
                       [&](int x, int y) -> std::array<std::uint8_t, 3> {
                         const int fx = secondAt.x - firstAt.x + x;
                         if (fx >= first.width) return kTableColour;
                         const std::uint8_t* p = first.at(fx, y);
                         return {p[0], p[1], p[2]};
                       }),
            12);
}

TEST(CardLooksTest, NoBuiltInTemplateMatchesAnyAltCard) {
  const std::vector<watch::Image4> templates = builtInTemplates();
  // The same search over default boards finds each card's own template: the search sees.
  for (const Capture& c : captures(CardLook::kDefault)) {
    if (c.mode != watch::ScanMode::kBoard) continue;
    for (const Placed& p : c.expected) {
      const auto& templ = templates[static_cast<std::size_t>(4 * (p.rank - 2) + p.suit)];
      EXPECT_TRUE(watch::FindTemplate(c.image, templ).found)
          << c.what << ": " << cardText({p.rank, p.suit}) << " not found in the default look";
    }
  }
  int checked = 0;
  int bestScore = 0;
  std::vector<std::string> matches;
  for (const Capture& c : captures(CardLook::kAlt)) {
    for (int k = 0; k < kCards; ++k) {
      const watch::TemplateMatch m =
          watch::FindTemplate(c.image, templates[static_cast<std::size_t>(k)]);
      ++checked;
      bestScore = std::max(bestScore, m.score);
      if (m.found && matches.size() < 20) {
        matches.push_back(c.what + ": " + cardText(cardAt(k)) + "'s template at (" +
                          std::to_string(m.x) + ", " + std::to_string(m.y) + ")");
      }
    }
  }
  std::string report;
  for (const auto& m : matches) report += "\n" + m;
  EXPECT_TRUE(matches.empty()) << "matches (the first 20):" << report;
  RecordProperty("searches", checked);
  RecordProperty("best_score", bestScore);
}

TEST(CardLooksTest, AltStripsAreDistinctAndStartOnInk) {
  const std::vector<watch::Image4> strips = altStrips(0);
  for (int k = 0; k < kCards; ++k) {
    // The scanner compares the bottom-left pixel first; a strip must begin on the mark.
    EXPECT_NE(strips[static_cast<std::size_t>(k)].index(0, 0), kFaceIndex) << cardText(cardAt(k));
  }
  const ClosestPair closest = closestPair(strips);
  // More than the scanner's tolerance of 5 differing pixels apart, so no strip is taken for
  // another; the look has ten.
  EXPECT_GT(closest.distance, 5) << describe(closest);
  EXPECT_GE(closest.distance, 10) << describe(closest);
}

// Where a strip is cut through the alt corner marks decides whether it can serve as a
// template: the look makes a learner choose its column.
TEST(CardLooksTest, TheStripsColumnDecidesWhetherTheyCanServe) {
  struct Case {
    int dx;  // columns right of the alt corner strip
    bool startsOnInk;
    bool distinct;
  };
  const Case cases[] = {
      {-1, false, true},  // from the glyphs' first column: the bottom-left pixel is the face's
      {0, true, true},    // the alt corner strip, from their second
      {2, true, false},   // through their centres, from the fourth: 5 and 6 four pixels apart
      {3, true, false},   // from the fifth: 3 and 5 three pixels apart
  };
  for (const Case& c : cases) {
    const std::vector<watch::Image4> strips = altStrips(c.dx);
    const bool onInk = std::ranges::all_of(
        strips, [](const watch::Image4& s) { return s.index(0, 0) != kFaceIndex; });
    const ClosestPair closest = closestPair(strips);
    EXPECT_EQ(onInk, c.startsOnInk) << "dx " << c.dx;
    EXPECT_EQ(closest.distance > 5, c.distinct) << "dx " << c.dx << ": " << describe(closest);
    RecordProperty("closest_at_dx_" + std::to_string(c.dx), describe(closest));
  }
}

// Strips cut from the alt faces, used as the scanner's templates, find every card in its slot
// and nothing else, on the board and at every seat.
TEST(CardLooksTest, StripsCutFromTheAltLookFindEveryCardInItsSlot) {
  std::map<std::string, watch::Image4> learned;
  const std::vector<watch::Image4> strips = altStrips(0);
  for (int k = 0; k < kCards; ++k) {
    const DealtCard card = cardAt(k);
    learned[watch::CardTemplates::ResourceName(card.rank, card.suit)] =
        strips[static_cast<std::size_t>(k)];
  }
  watch::CardTemplates templates(
      [&](const std::string& name) -> std::optional<watch::Image4> {
        const auto it = learned.find(name);
        if (it == learned.end()) return std::nullopt;
        return it->second;
      },
      [](const std::string& name) { ADD_FAILURE() << "no strip named " << name; });
  int checked = 0;
  int failed = 0;
  std::ostringstream report;
  for (const Capture& c : captures(CardLook::kAlt)) {
    ++checked;
    std::vector<Placed> found;
    watch::partyScan(c.image, c.mode, templates, [&](common::CanvasCard card, int slot) {
      found.push_back({card.rank, card.suit, slot});
    });
    std::sort(found.begin(), found.end());
    if (found == c.expected) continue;
    if (++failed <= 20) {
      report << c.what << ": placed" << describe(c.expected) << ", found" << describe(found)
             << '\n';
    }
  }
  EXPECT_EQ(failed, 0) << failed << " of " << checked << " scans wrong; the first:\n"
                       << report.str();
}

}  // namespace
}  // namespace tablesim
