#include "watch/card_scan.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "cards/card.h"

namespace watch {

namespace {

// More differing pixels than this and a position is given up.
constexpr int kMaxMisses = 5;
// Below this best score after the rank-2 templates, the image holds no card picture.
constexpr int kCardLikeScore = 10;
constexpr int kHoleSlotWidth = 20;
constexpr int kBoardSlotWidth = 58;
constexpr int kFirstBoardSlot = 2;

int templateIndex(int rank, int suit) { return knownIndex({rank, suit}); }

// An image's pixels column by column, each column from the bottom up: the order in which
// FindTemplate compares them, so that its inner loop reads memory in sequence. Measured on a
// five-card board capture: 0.23 ms a scan against 0.35 ms indexing the row-major image.
struct Columns {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

Columns columnsOf(const Image4& image) {
  Columns columns{image.width(), image.height(), {}};
  if (image.empty()) return columns;
  columns.pixels.resize(static_cast<std::size_t>(image.width()) *
                        static_cast<std::size_t>(image.height()));
  std::size_t k = 0;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) columns.pixels[k++] = image.index(x, y);
  }
  return columns;
}

// Compares the template with the image at (x, y), FindTemplate's way; `column` points at the
// image's pixel (x, y). The matches when the position passes, else nothing, with the matches
// counted until it was given up in `matchesAtGiveUp`.
inline std::optional<int> matchAt(const std::uint8_t* column, int imageHeight,
                                  const std::uint8_t* t, int w, int h, int& matchesAtGiveUp) {
  int matches = 0;
  int misses = 0;
  for (int i = 0; i < w; ++i) {
    const std::uint8_t* const imageColumn =
        column + static_cast<std::size_t>(i) * static_cast<std::size_t>(imageHeight);
    const std::uint8_t* const templColumn =
        t + static_cast<std::size_t>(i) * static_cast<std::size_t>(h);
    for (int j = 0; j < h; ++j) {
      if (templColumn[j] == imageColumn[j]) {
        ++matches;
      } else if (matches == 0 || ++misses > kMaxMisses) {
        matchesAtGiveUp = matches;
        return std::nullopt;
      }
    }
  }
  return matches;
}

// Hands every position that passes to `onFound`, in FindTemplate's order, until it returns
// false; returns the best score of the positions given up (FindTemplate's score when none
// passes). The score stays in a local: written through a reference it made the bare-board scan
// about a quarter slower (17 against 13.7 us in scan_bench).
template <typename OnFound>
int searchColumns(const Columns& image, const Columns& templ, OnFound onFound) {
  int bestScore = 0;
  if (templ.pixels.empty() || image.pixels.empty()) return bestScore;
  const int w = templ.width;
  const int h = templ.height;
  const std::uint8_t* const t = templ.pixels.data();
  for (int x = 0; x + w <= image.width; ++x) {
    const std::uint8_t* const column =
        image.pixels.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(image.height);
    for (int y = 0; y + h <= image.height; ++y) {
      // Most positions fail on their first pixel, which leaves the score alone.
      if (column[y] != t[0]) continue;
      int matchesAtGiveUp = 0;
      if (const std::optional<int> matches =
              matchAt(column + y, image.height, t, w, h, matchesAtGiveUp)) {
        if (!onFound(TemplateMatch{true, x, y, *matches})) return bestScore;
      } else {
        bestScore = std::max(bestScore, matchesAtGiveUp);
      }
    }
  }
  return bestScore;
}

TemplateMatch findInColumns(const Columns& image, const Columns& templ) {
  std::optional<TemplateMatch> found;
  const int bestScore = searchColumns(image, templ, [&](const TemplateMatch& match) {
    found = match;
    return false;
  });
  return found ? *found : TemplateMatch{false, 0, 0, bestScore};
}

}  // namespace

TemplateMatch FindTemplate(const Image4& image, const Image4& templ) {
  return findInColumns(columnsOf(image), columnsOf(templ));
}

std::vector<TemplateMatch> FindTemplateMatches(const Image4& image, const Image4& templ,
                                               std::size_t limit) {
  std::vector<TemplateMatch> found;
  if (limit == 0) return found;
  searchColumns(columnsOf(image), columnsOf(templ), [&](const TemplateMatch& match) {
    found.push_back(match);
    return found.size() < limit;
  });
  return found;
}

CardTemplates::CardTemplates(Loader loader, MissingReport onMissing)
    : m_loader(std::move(loader)), m_onMissing(std::move(onMissing)) {}

const Image4* CardTemplates::Get(int rank, int suit) {
  assert(rank >= 2 && rank <= 14 && suit >= 0 && suit <= 3);
  if (const Image4* learned = Learned(rank, suit)) return learned;
  auto& entry = m_templates[static_cast<std::size_t>(templateIndex(rank, suit))];
  if (!entry) {
    const std::string name = ResourceName(rank, suit);
    entry = m_loader(name);
    if (!entry) {
      m_onMissing(name);
      return nullptr;
    }
  }
  return &*entry;
}

void CardTemplates::SetLearned(const KnownTemplates& learned) {
  m_learned = learned;
  m_anyLearned = std::any_of(m_learned.begin(), m_learned.end(),
                             [](const Image4* templ) { return templ != nullptr; });
}

const Image4* CardTemplates::Learned(int rank, int suit) const {
  assert(rank >= 2 && rank <= 14 && suit >= 0 && suit <= 3);
  return m_learned[static_cast<std::size_t>(templateIndex(rank, suit))];
}

std::string CardTemplates::ResourceName(int rank, int suit) {
  static constexpr char kSuitLetters[] = "cdhs";
  std::string name = "IDB_PARTY_";
  name += cards::kRankChars[static_cast<std::size_t>(rank - 2)];
  name += kSuitLetters[suit];
  return name;
}

ScanSummary partyScan(const Image4& image, ScanMode mode, CardTemplates& templates,
                      const CardSink& sink, common::ScopedTimer::Clock clock) {
  const common::ScopedTimer timer("partyScan()", 20, clock);
  ScanSummary summary;
  const Columns columns = columnsOf(image);
  // The early stop needs deuces of the image's look (see the declaration).
  int learnedDeuces = 0;
  for (int suit = 0; suit < 4; ++suit) learnedDeuces += templates.Learned(2, suit) != nullptr;
  const bool deucesStandForTheLook =
      learnedDeuces == 4 || (learnedDeuces == 0 && !templates.AnyLearned());
  for (int rank = 2; rank <= 14; ++rank) {
    for (int suit = 0; suit < 4; ++suit) {
      const Image4* templ = templates.Get(rank, suit);
      if (templ == nullptr) {
        summary.templateMissing = true;
        return summary;
      }
      const TemplateMatch match = findInColumns(columns, columnsOf(*templ));
      ++summary.templatesTried;
      if (match.found) {
        const int slot = mode == ScanMode::kHole ? match.x / kHoleSlotWidth
                                                 : match.x / kBoardSlotWidth + kFirstBoardSlot;
        sink(common::CanvasCard{rank, suit}, slot);
      }
      summary.bestScore = std::max(summary.bestScore, match.score);
    }
    // The rank-2 templates stand for every card: none scoring 10 means no card picture here.
    if (rank == 2 && deucesStandForTheLook && summary.bestScore < kCardLikeScore) break;
  }
  return summary;
}

}  // namespace watch
