#include "watch/card_learner.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "watch/card_scan.h"

namespace watch {
namespace {

// The scanner's fixed facts (Part of its contract, not of any client's art): board slots are
// 58 pixels wide, hole-card slots 20, and a template is found with at most 5 pixels differing.
constexpr int kBoardSlotWidth = 58;
constexpr int kHoleSlotWidth = 20;
constexpr int kTolerance = 5;
// A card face holds at least one strip's worth of pixels of its own colour.
constexpr int kMinFacePixels = kTemplateWidth * kTemplateHeight;

// Columns tried for the strip's left edge, relative to the left edge of the rank glyph, in
// order of preference. A cut through the glyph's left edge keeps the outlines that tell ranks
// apart (on a look drawn with another font it left every pair of cards 15 or more pixels
// apart, where a cut through the glyphs' centres left two cards 2 pixels apart); the columns
// beside it are tried when that strip is not safe.
constexpr int kStripColumnOffsets[] = {0, 1, -1, 2};

// The capture's background: the colour that most of its border shows (the felt between and
// around the cards).
std::uint8_t backgroundColour(const Image4& image) {
  std::array<int, 16> counts{};
  const int w = image.width();
  const int h = image.height();
  for (int x = 0; x < w; ++x) {
    ++counts[image.index(x, 0)];
    ++counts[image.index(x, h - 1)];
  }
  for (int y = 0; y < h; ++y) {
    ++counts[image.index(0, y)];
    ++counts[image.index(w - 1, y)];
  }
  return static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// A card face in one board slot: the bounding box (inclusive, y from the bottom) of the largest
// 4-connected area of the face colour, the colour that covers most of the slot apart from the
// background.
struct Face {
  std::uint8_t colour = 0;
  int left = 0;
  int right = 0;
  int bottom = 0;
  int top = 0;
};

std::optional<Face> faceInSlot(const Image4& image, std::uint8_t background, int position) {
  const int x0 = position * kBoardSlotWidth;
  const int x1 = std::min(x0 + kBoardSlotWidth, image.width());
  const int h = image.height();
  if (x1 - x0 < kTemplateWidth || h < kTemplateHeight) return std::nullopt;
  std::array<int, 16> counts{};
  for (int x = x0; x < x1; ++x) {
    for (int y = 0; y < h; ++y) ++counts[image.index(x, y)];
  }
  counts[background] = 0;
  const auto colour =
      static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  if (counts[colour] < kMinFacePixels) return std::nullopt;

  const int w = x1 - x0;
  std::vector<bool> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
  const auto cell = [&](int x, int y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
           static_cast<std::size_t>(x - x0);
  };
  std::optional<Face> best;
  int bestSize = 0;
  std::vector<std::pair<int, int>> stack;
  for (int sx = x0; sx < x1; ++sx) {
    for (int sy = 0; sy < h; ++sy) {
      if (seen[cell(sx, sy)] || image.index(sx, sy) != colour) continue;
      Face face{colour, sx, sx, sy, sy};
      int size = 0;
      seen[cell(sx, sy)] = true;
      stack.push_back({sx, sy});
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++size;
        face.left = std::min(face.left, x);
        face.right = std::max(face.right, x);
        face.bottom = std::min(face.bottom, y);
        face.top = std::max(face.top, y);
        const std::pair<int, int> next[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& [nx, ny] : next) {
          if (nx < x0 || nx >= x1 || ny < 0 || ny >= h || seen[cell(nx, ny)]) continue;
          if (image.index(nx, ny) != colour) continue;
          seen[cell(nx, ny)] = true;
          stack.push_back({nx, ny});
        }
      }
      if (size > bestSize) {
        bestSize = size;
        best = face;
      }
    }
  }
  if (bestSize < kMinFacePixels) return std::nullopt;
  return best;
}

// The corner mark of a face: the marks drawn on it (pixels of other colours that its own
// colour encloses, so neither its outline nor rounded corners count) within the columns that
// stay visible under an overlapping hole card; the top row of the topmost mark, and the
// leftmost column of the rows from there down to the first row without any mark (the rank
// glyph, above the suit symbol).
struct CornerMark {
  int rankLeft = 0;
  int top = 0;
};

std::optional<CornerMark> cornerMark(const Image4& image, const Face& face) {
  const int w = face.right - face.left + 1;
  const int h = face.top - face.bottom + 1;
  const auto cell = [&](int x, int y) {
    return static_cast<std::size_t>(y - face.bottom) * static_cast<std::size_t>(w) +
           static_cast<std::size_t>(x - face.left);
  };
  // Other colours reached from the box's border without crossing the face colour.
  std::vector<bool> outside(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), false);
  std::vector<std::pair<int, int>> stack;
  const auto reach = [&](int x, int y) {
    if (outside[cell(x, y)] || image.index(x, y) == face.colour) return;
    outside[cell(x, y)] = true;
    stack.push_back({x, y});
  };
  for (int x = face.left; x <= face.right; ++x) {
    reach(x, face.bottom);
    reach(x, face.top);
  }
  for (int y = face.bottom; y <= face.top; ++y) {
    reach(face.left, y);
    reach(face.right, y);
  }
  while (!stack.empty()) {
    const auto [x, y] = stack.back();
    stack.pop_back();
    if (x > face.left) reach(x - 1, y);
    if (x < face.right) reach(x + 1, y);
    if (y > face.bottom) reach(x, y - 1);
    if (y < face.top) reach(x, y + 1);
  }
  const auto isMark = [&](int x, int y) {
    return image.index(x, y) != face.colour && !outside[cell(x, y)];
  };
  const int regionRight = std::min(face.right, face.left + kHoleSlotWidth - 1);
  const auto rowHasMark = [&](int y) {
    for (int x = face.left; x <= regionRight; ++x) {
      if (isMark(x, y)) return true;
    }
    return false;
  };
  int top = face.top;
  while (top >= face.bottom && !rowHasMark(top)) --top;
  if (top < face.bottom) return std::nullopt;
  CornerMark mark{regionRight, top};
  for (int y = top; y >= face.bottom && rowHasMark(y); --y) {
    for (int x = face.left; x < mark.rankLeft; ++x) {
      if (isMark(x, y)) {
        mark.rankLeft = x;
        break;
      }
    }
  }
  return mark;
}

Image4 cut(const Image4& image, int x, int y) {
  Image4 strip(kTemplateWidth, kTemplateHeight);
  for (int i = 0; i < kTemplateWidth; ++i) {
    for (int j = 0; j < kTemplateHeight; ++j) strip.setIndex(i, j, image.index(x + i, y + j));
  }
  return strip;
}

// The checks of one strip cut at (x, y) for the card announced at `announced.position`.
LearnOutcome tryStrip(const Image4& capture, std::uint8_t background, const Face& face,
                      const AnnouncedCard& announced, const KnownTemplates& known, int x, int y) {
  LearnOutcome outcome{announced, LearnStatus::kNoRoom, {}, x, y, std::nullopt};
  // The strip must stay within the face's columns that an overlapping hole card, drawn one
  // hole slot to the right, leaves visible (one column spared for that card's outline).
  if (x < 0 || y < 0 || x < face.left || x + kTemplateWidth > face.left + kHoleSlotWidth - 1 ||
      x + kTemplateWidth > capture.width() || y + kTemplateHeight > capture.height()) {
    return outcome;
  }
  outcome.strip = cut(capture, x, y);
  if (outcome.strip.index(0, 0) == background) {
    outcome.status = LearnStatus::kBackgroundCorner;
    return outcome;
  }
  if (x / kBoardSlotWidth != announced.position) {
    outcome.status = LearnStatus::kWrongSlot;
    return outcome;
  }
  const std::vector<TemplateMatch> matches = FindTemplateMatches(capture, outcome.strip, 2);
  if (matches.size() != 1 || matches[0].x != x || matches[0].y != y) {
    outcome.status = LearnStatus::kNotUnique;
    return outcome;
  }
  for (int k = 0; k < static_cast<int>(known.size()); ++k) {
    const Image4* other = known[static_cast<std::size_t>(k)];
    if (k == knownIndex(announced.card) || other == nullptr) continue;
    const int differing = differingPixels(outcome.strip, *other);
    if (differing >= 0 && differing <= kTolerance) {
      outcome.status = LearnStatus::kTooCloseToKnown;
      outcome.closeTo = common::CanvasCard{k / 4 + 2, k % 4};
      return outcome;
    }
  }
  outcome.status = LearnStatus::kLearned;
  return outcome;
}

}  // namespace

int differingPixels(const Image4& a, const Image4& b) {
  if (a.width() != b.width() || a.height() != b.height()) return -1;
  int differing = 0;
  for (int x = 0; x < a.width(); ++x) {
    for (int y = 0; y < a.height(); ++y) differing += a.index(x, y) != b.index(x, y) ? 1 : 0;
  }
  return differing;
}

void CardLearner::Announce(const BoardAnnouncement& announcement) {
  const std::lock_guard lock(m_mutex);
  for (const AnnouncedCard& announced : announcement.cards) {
    if (announced.position < 0 || announced.position >= kBoardPositions) continue;
    // A flop starts the board afresh; a turn clears the river.
    if (announced.position == 0) m_announced = {};
    if (announced.position == 3) m_announced[4].reset();
    m_announced[static_cast<std::size_t>(announced.position)] = announced.card;
  }
}

void CardLearner::NewHand() {
  const std::lock_guard lock(m_mutex);
  m_announced = {};
}

std::array<std::optional<common::CanvasCard>, kBoardPositions> CardLearner::Announced() const {
  const std::lock_guard lock(m_mutex);
  return m_announced;
}

bool CardLearner::Contradicts(common::CanvasCard card, int position) const {
  if (position < 0 || position >= kBoardPositions) return false;
  const std::lock_guard lock(m_mutex);
  const auto& announced = m_announced[static_cast<std::size_t>(position)];
  return announced && *announced != card;
}

std::vector<LearnOutcome> CardLearner::Learn(const Image4& boardCapture,
                                             const KnownTemplates& known) const {
  const auto announced = Announced();
  std::vector<AnnouncedCard> wanted;
  int lastAnnounced = -1;
  for (int p = 0; p < kBoardPositions; ++p) {
    const auto& card = announced[static_cast<std::size_t>(p)];
    if (!card) continue;
    lastAnnounced = p;
    if (known[static_cast<std::size_t>(knownIndex(*card))] == nullptr) wanted.push_back({*card, p});
  }
  std::vector<LearnOutcome> outcomes;
  if (wanted.empty()) return outcomes;
  for (const AnnouncedCard& card : wanted) {
    outcomes.push_back({card, LearnStatus::kBoardMismatch, {}, 0, 0, std::nullopt});
  }
  if (boardCapture.width() < kTemplateWidth || boardCapture.height() < kTemplateHeight) {
    return outcomes;
  }

  // Faces exactly where the chat has dealt cards so far: anything else (a board of the hand
  // before, cards not drawn yet) could put a strip under the wrong name.
  const std::uint8_t background = backgroundColour(boardCapture);
  std::array<std::optional<Face>, kBoardPositions> faces;
  for (int p = 0; p < kBoardPositions; ++p) {
    faces[static_cast<std::size_t>(p)] = faceInSlot(boardCapture, background, p);
    const bool dealt = p <= lastAnnounced;
    if (faces[static_cast<std::size_t>(p)].has_value() != dealt) return outcomes;
  }

  for (LearnOutcome& outcome : outcomes) {
    const Face& face = *faces[static_cast<std::size_t>(outcome.announced.position)];
    const std::optional<CornerMark> mark = cornerMark(boardCapture, face);
    if (!mark) {
      outcome.status = LearnStatus::kNoCornerMark;
      continue;
    }
    const int y = mark->top - (kTemplateHeight - 1);
    std::optional<LearnOutcome> first;
    for (const int offset : kStripColumnOffsets) {
      LearnOutcome tried = tryStrip(boardCapture, background, face, outcome.announced, known,
                                    mark->rankLeft + offset, y);
      if (tried.status == LearnStatus::kLearned) {
        first = std::move(tried);
        break;
      }
      if (!first) first = std::move(tried);
    }
    outcome = std::move(*first);
  }
  return outcomes;
}

void TellLearner(CardLearner& learner, std::string_view chatLine) {
  if (StartsNewGame(chatLine)) learner.NewHand();
  if (const std::optional<BoardAnnouncement> announcement = ParseBoardAnnouncement(chatLine)) {
    learner.Announce(*announcement);
  }
}

}  // namespace watch
