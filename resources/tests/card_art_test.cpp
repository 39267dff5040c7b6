/*
 * Checks the generated card art against what the card scanner needs. Faces come from art::cardFace
 * or art::blankFace, and their corner strips, reduced to palette indexes with
 * watch::reduceToPalette, serve as the scanner's templates; allStrips caches the reduced strips.
 * The tests pin the ace of spades strip to the shared reference, limit the indexes each strip may
 * use, and require every pair of strips to differ enough. They also run watch::FindTemplate with
 * all 52 templates over every reduced face, so that only the card's own template matches, and only
 * at the strip's position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include "cards/card.h"
#include "resources/card_art.h"
#include "resources/tests/reference_template.h"
#include "watch/card_scan.h"
#include "watch/image4.h"

namespace {

// Lower-case suit letters, used only in failure messages.
constexpr char kSuitLetters[] = "cdhs";

// Builds a message label: rank 14, suit 3 gives kRankChars[12] followed by 's'.
std::string cardName(int rank, int suit) {
  return std::string{cards::kRankChars[static_cast<std::size_t>(rank - 2)], kSuitLetters[suit]};
}

bool isRed(int suit) { return suit == art::kDiamonds || suit == art::kHearts; }

watch::Image4 reducedStrip(int rank, int suit) {
  return watch::reduceToPalette(art::cornerStrip(art::cardFace(rank, suit)));
}

// Index k = 4 * (rank - 2) + suit, as the scanner numbers its templates.
const std::vector<watch::Image4>& allStrips() {
  // Built on first use and shared by the tests, so the 52 reductions run once.
  static const std::vector<watch::Image4> strips = [] {
    std::vector<watch::Image4> result;
    for (int rank = 2; rank <= 14; ++rank) {
      for (int suit = 0; suit < 4; ++suit) result.push_back(reducedStrip(rank, suit));
    }
    return result;
  }();
  return strips;
}

// Counts the pixels whose palette index differs; b must be at least as large as a.
int difference(const watch::Image4& a, const watch::Image4& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.index(x, y) != b.index(x, y);
  }
  return count;
}

TEST(CardArtTest, AceOfSpadesStripIsTheReferenceTemplate) {
  const watch::Image4 strip = reducedStrip(14, art::kSpades);
  ASSERT_EQ(strip.width(), 5);
  ASSERT_EQ(strip.height(), 24);
  for (int row = 0; row < 24; ++row) {
    // The reference lists the top row first, while y counts from the bottom: row 0 is y = 23.
    const int y = 23 - row;
    std::string actual;
    // Each index 0 to 15 becomes one hex digit.
    for (int x = 0; x < 5; ++x) actual += "0123456789abcdef"[strip.index(x, y)];
    EXPECT_EQ(actual, reference::kAceOfSpades[static_cast<std::size_t>(row)]) << "row y = " << y;
  }
}

TEST(CardArtTest, StripsUseOnlyInkWhiteAndTheTwoGreys) {
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      // 15 and the ink index (9 for red suits, 0 otherwise) must both appear, as checked below; 7
      // and 8 are allowed but optional.
      const std::set<int> allowed = {15, isRed(suit) ? 9 : 0, 7, 8};
      const watch::Image4& strip = allStrips()[static_cast<std::size_t>(4 * (rank - 2) + suit)];
      std::set<int> used;
      for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x) used.insert(strip.index(x, y));
      }
      // std::includes needs sorted ranges, which std::set provides.
      EXPECT_TRUE(std::includes(allowed.begin(), allowed.end(), used.begin(), used.end()))
          << cardName(rank, suit);
      // Both the ink and the white background show in every strip.
      EXPECT_TRUE(used.contains(15) && used.contains(isRed(suit) ? 9 : 0)) << cardName(rank, suit);
    }
  }
}

TEST(CardArtTest, RankTwoStripsStartOnBlackOrGrey) {
  // The scan's first comparison is the template's bottom-left pixel: on a plain capture of
  // any other colour, none of the four rank-2 templates gets further.
  for (int suit = 0; suit < 4; ++suit) {
    // (0, 0) is the template's bottom-left pixel.
    const int corner = reducedStrip(2, suit).index(0, 0);
    EXPECT_TRUE(corner == 0 || corner == 7 || corner == 8)
        << cardName(2, suit) << " starts with index " << corner;
  }
}

TEST(CardArtTest, StripsDifferPairwiseInAtLeastEightPixels) {
  const auto& strips = allStrips();
  // Each unordered pair is compared once: 52 strips give 1326 comparisons.
  for (std::size_t i = 0; i < strips.size(); ++i) {
    for (std::size_t j = i + 1; j < strips.size(); ++j) {
      const int d = difference(strips[i], strips[j]);
      // k / 4 + 2 and k % 4 undo k = 4 × (rank − 2) + suit: k = 49 is rank 14, suit 1.
      EXPECT_GE(d, 8) << cardName(static_cast<int>(i / 4) + 2, static_cast<int>(i % 4)) << " vs "
                      << cardName(static_cast<int>(j / 4) + 2, static_cast<int>(j % 4));
    }
  }
}

TEST(CardArtTest, EachFaceMatchesOnlyItsOwnTemplateAtItsStrip) {
  // A whole face, reduced as the scanner sees it: only the card's own template may pass
  // anywhere on it, and first of all at the strip itself.
  const auto& strips = allStrips();
  // kStripTop counts from the top, while a match's y counts from the bottom.
  const int stripY = art::kCardHeight - art::kStripTop - art::kStripHeight;  // from the bottom
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      const watch::Image4 face = watch::reduceToPalette(art::cardFace(rank, suit));
      int bestRankTwoScore = 0;
      for (std::size_t k = 0; k < strips.size(); ++k) {
        const watch::TemplateMatch match = watch::FindTemplate(face, strips[k]);
        // Templates 0 to 3 are the rank-2 ones, the first that the scan tries.
        if (k < 4) bestRankTwoScore = std::max(bestRankTwoScore, match.score);
        const bool own = k == static_cast<std::size_t>(4 * (rank - 2) + suit);
        // Exactly one template per face: a match with any other card's template, or no match with
        // its own, fails.
        EXPECT_EQ(match.found, own)
            << cardName(rank, suit) << " with template of "
            << cardName(static_cast<int>(k / 4) + 2, static_cast<int>(k % 4));
        if (own && match.found) {
          EXPECT_EQ(match.x, art::kStripLeft) << cardName(rank, suit);
          EXPECT_EQ(match.y, stripY) << cardName(rank, suit);
        }
      }
      // Otherwise the scan would stop after rank 2, taking the face for bare table.
      EXPECT_GE(bestRankTwoScore, 10) << cardName(rank, suit);
    }
  }
}

TEST(CardArtTest, FacesHaveOutlineWhiteGroundAndTheSuitsInk) {
  for (int rank = 1; rank <= 15; ++rank) {  // 1 and 15: the blank face
    for (int suit = 0; suit < 4; ++suit) {
      const platform::RgbImage face =
          (rank == 1 || rank == 15) ? art::blankFace() : art::cardFace(rank, suit);
      const std::string name = (rank == 1 || rank == 15) ? "blank" : cardName(rank, suit);
      ASSERT_EQ(face.width, art::kCardWidth);
      ASSERT_EQ(face.height, art::kCardHeight);
      int black = 0;
      int red = 0;
      for (int y = 0; y < face.height; ++y) {
        for (int x = 0; x < face.width; ++x) {
          const std::uint8_t* p = face.at(x, y);
          // The one-pixel border must be black all round, and only interior pixels are counted.
          const bool edge = x == 0 || y == 0 || x == face.width - 1 || y == face.height - 1;
          if (edge) {
            ASSERT_TRUE(p[0] == 0 && p[1] == 0 && p[2] == 0)
                << name << " outline at " << x << "," << y;
            continue;
          }
          // Only pure black and pure red are counted; any other shade counts as neither.
          black += p[0] == 0 && p[1] == 0 && p[2] == 0;
          red += p[0] == 255 && p[1] == 0 && p[2] == 0;
        }
      }
      // Two pixels in from the top-right corner, where no ink is drawn.
      const std::uint8_t* inside = face.at(art::kCardWidth - 3, 2);  // top right: bare face
      EXPECT_TRUE(inside[0] == 255 && inside[1] == 255 && inside[2] == 255) << name;
      if (name == "blank") {
        EXPECT_EQ(black + red, 0) << name;
      } else if (isRed(suit)) {
        EXPECT_EQ(black, 0) << name;
        EXPECT_GT(red, 100) << name;
      } else {
        EXPECT_EQ(red, 0) << name;
        EXPECT_GT(black, 100) << name;
      }
    }
  }
}

TEST(CardArtTest, OutOfRangeCardsAreBlank) {
  const platform::RgbImage blank = art::blankFace();
  // Ranks outside 2 to 14 and suits outside 0 to 3 must give exactly the blank face's pixels.
  for (const auto& [rank, suit] : {std::pair{0, 0}, {1, 0}, {15, 0}, {2, -1}, {2, 4}}) {
    EXPECT_EQ(art::cardFace(rank, suit).pixels, blank.pixels) << rank << "/" << suit;
  }
}

}  // namespace
