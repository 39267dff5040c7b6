// Finding the cards in a capture of the poker table: template matching over 4-bit images and
// the scan that tries all 52 card-corner templates. Plain C++, no toolkit.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/canvas_card.h"
#include "common/scoped_timer.h"
#include "watch/image4.h"

namespace watch {

// A capture rectangle in pixels from the top-left corner of the watched window's outer
// rectangle (frame and title bar included): (x1, y1) is its top-left pixel, (x2, y2) lies just
// outside its bottom-right one.
struct Region {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  constexpr int width() const { return x2 - x1; }
  constexpr int height() const { return y2 - y1; }
};

// The hole cards of seat s (1 to 10) are at seatHoleRegions[s - 1].
inline constexpr std::array<Region, 10> seatHoleRegions = {{
    {516, 35, 572, 85},
    {653, 67, 691, 111},
    {686, 213, 724, 254},
    {661, 323, 701, 369},
    {456, 360, 497, 408},
    {210, 365, 250, 410},
    {17, 306, 56, 355},
    {7, 208, 68, 254},
    {26, 75, 70, 121},
    {222, 62, 259, 104},
}};
inline constexpr Region boardRegion = {250, 184, 508, 220};

// The outcome of FindTemplate. `x`, `y` (y from the bottom row) are meaningful only when
// found. score: the matching pixels at the found position, else the most matches that any
// position reached before it was given up (0 when none got past its first pixel).
struct TemplateMatch {
  bool found = false;
  int x = 0;
  int y = 0;
  int score = 0;
};

// Searches `image` for `templ`: positions with x from the left (outer loop) and y from the
// bottom (inner loop); at each, the template's pixels column by column, each column from the
// bottom up. A position is given up at a first pixel that differs (so the bottom-left pixel
// must match) or when more than 5 pixels differ; the first position not given up wins. An
// empty template, or one larger than the image, is never found.
TemplateMatch FindTemplate(const Image4& image, const Image4& templ);

// Every position at which FindTemplate would accept `templ`, in its order (the first is the
// one FindTemplate reports), at most `limit` of them.
std::vector<TemplateMatch> FindTemplateMatches(const Image4& image, const Image4& templ,
                                               std::size_t limit);

// Where the scanned image comes from: one seat's hole-card rectangle or the board rectangle.
enum class ScanMode { kHole, kBoard };

// The index of a card among the 52 templates: 4 * (rank - 2) + suit, rank 2 to 14, suit 0 to 3.
constexpr int knownIndex(common::CanvasCard card) { return 4 * (card.rank - 2) + card.suit; }

// One template per card, at knownIndex; nullptr for a card that has none.
using KnownTemplates = std::array<const Image4*, 52>;

// The 52 card-corner templates at knownIndex, each loaded on first use and kept (suits 0 to 3:
// clubs, diamonds, hearts, spades). A template learned from
// the watched client's look takes its card's place (the built-in one is then not loaded);
// cards without one keep the built-in template. Not thread-safe: one thread (the link
// worker's) uses it.
class CardTemplates {
 public:
  // Reads the template resource of the given name; nothing when it cannot be loaded.
  using Loader = std::function<std::optional<Image4>(const std::string& name)>;
  // Told the name of a template that could not be loaded.
  using MissingReport = std::function<void(const std::string& name)>;

  CardTemplates(Loader loader, MissingReport onMissing);

  // The template of the card: its learned one when there is one, else the built-in one, loaded
  // now if this is its first use; nullptr (after telling onMissing) when the built-in one
  // cannot be loaded, and the next call tries again.
  const Image4* Get(int rank, int suit);

  // The learned templates, by index (nullptr for a card not learned). The pointers are kept
  // and must stay valid until the next call; an empty set (the default) leaves every card to
  // its built-in template.
  void SetLearned(const KnownTemplates& learned);
  // The card's learned template, nullptr when it has none.
  const Image4* Learned(int rank, int suit) const;
  // True when some card has a learned template.
  bool AnyLearned() const { return m_anyLearned; }

  // "IDB_PARTY_" + rank letter (2..9, T, J, Q, K, A) + lowercase suit letter (c, d, h, s),
  // e.g. "IDB_PARTY_Ac"; the resource lookup ignores case.
  static std::string ResourceName(int rank, int suit);

 private:
  Loader m_loader;
  MissingReport m_onMissing;
  std::array<std::optional<Image4>, 52> m_templates;
  KnownTemplates m_learned{};
  bool m_anyLearned = false;
};

// Receives each card found (rank 2..14) and its table slot (hole mode: x / 20, so 0 and 1 for
// the hole cards, 2 and more when a wide seat rectangle reaches into the flop; board mode:
// x / 58 + 2, 2 to 6).
using CardSink = std::function<void(common::CanvasCard card, int slot)>;

// What a scan did, for its caller and for tests.
struct ScanSummary {
  int templatesTried = 0;        // FindTemplate calls made
  int bestScore = 0;             // the largest score of those calls
  bool templateMissing = false;  // a template could not be loaded and the scan stopped there
};

// Tries the templates in the order 2c, 2d, 2h, 2s, 3c, ..., As and hands each card found to
// `sink`, at most once per card. When no rank-2 template scored 10 or more the image shows no
// card and the scan stops after those four, but only when the four are of one kind: all
// built-in with nothing learned (the simulated client's look), or all learned (the watched
// client's look). Otherwise a deuce template of another look says nothing about this image,
// and every card is tried. A built-in template that cannot be loaded ends the scan.
// Writes the "partyScan()" timing line to the debug output when it took more than 20 ms
// (`clock` for tests). Same thread as `templates`.
ScanSummary partyScan(const Image4& image, ScanMode mode, CardTemplates& templates,
                      const CardSink& sink,
                      common::ScopedTimer::Clock clock = platform::millisecondClock);

}  // namespace watch
