/*
 * Captures the chosen seat's hole-card rectangle and the board rectangle from the watched window
 * and hands each to partyScan, while keeping a LearnedTemplates folder whose templates are fed
 * into m_templates. ScanTable fixes the order of one tick: follow the look, carry out a pending
 * forget, report a changed count, capture and scan the hole, then, unless a template was missing,
 * capture and scan the board and report the count again. With a learner, ScanBoard holds back the
 * scan's placements until contradicted learned templates are dropped and new strips are learned.
 * After each change to m_learned, SetLearned is called with its known() set, so the two stay in
 * step.
 */
#include "watch/table_scanner.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/user_folders.h"
#include "platform/windows.h"
#include "watch/watched_window.h"

namespace watch {
namespace {

#ifdef _WIN32
// Both separators are accepted on Windows, so WriteDebugCopy finds the folder part whichever one a
// path uses.
constexpr const char* kPathSeparators = "\\/";
// Starts with a separator, so DebugCopyPath can append it to the cache folder as it is.
constexpr const char* kDebugCopyName = "\\cards.bmp";
#else
constexpr const char* kPathSeparators = "/";
constexpr const char* kDebugCopyName = "/cards.bmp";
#endif

}  // namespace

// Region corners may come in either order: min and max normalise them, relative to the window's
// outer rectangle. Example: x1 = 50 and x2 = 10 with the window's left at 100 give a screen span
// of 110 to 150.
void CaptureRegion(Image4& image, const Region& region) {
  const platform::WindowHandle window = watchedWindow.load();
  // With no window watched, the image keeps whatever it held before.
  if (window == platform::kNoWindow) return;
  const std::optional<platform::ScreenRect> outer = platform::windowRect(window);
  if (!outer) {
    image = Image4();
    return;
  }
  const platform::ScreenRect screen{
      outer->left + std::min(region.x1, region.x2), outer->top + std::min(region.y1, region.y2),
      outer->left + std::max(region.x1, region.x2), outer->top + std::max(region.y1, region.y2)};
  image = reduceToPalette(platform::captureScreen(screen));
}

std::string DebugCopyPath() { return common::userCacheFolder() + kDebugCopyName; }

bool WriteDebugCopy(const Image4& image, const std::string& path) {
  // The folder is the text before the last separator: "/a/b/cards.bmp" gives "/a/b"; a path with
  // no separator writes nothing.
  const std::size_t separator = path.find_last_of(kPathSeparators);
  if (separator == std::string::npos) return false;
  common::makePrivateFolders(path.substr(0, separator));
  const std::vector<std::uint8_t> bytes =
      image.empty() ? std::vector<std::uint8_t>() : encodeBmp4(image);
  return common::replaceFileWhole(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

TableScanner::TableScanner(CardTemplates::Loader loader, CardTemplates::MissingReport onMissing)
    : m_templates(std::move(loader), std::move(onMissing)) {}

void TableScanner::UseLearnedFolder(const std::string& folder) {
  // The same folder is not reloaded, so ScanTable can call this on every tick.
  if (m_learned && m_learned->folder() == folder) return;
  // Loaded before SetLearned, so m_templates is handed the folder's full set at once.
  m_learned = std::make_unique<LearnedTemplates>(folder);
  m_learned->Load();
  m_templates.SetLearned(m_learned->known());
}

int TableScanner::LearnedCount() const { return m_learned ? m_learned->count() : -1; }

bool TableScanner::ForgetIfRequested() {
  // exchange runs first, so a request is used up even when no folder is taken yet, and it is then
  // dropped.
  if (!m_forgetRequested.exchange(false) || !m_learned) return false;
  m_learned->ForgetAll();
  m_templates.SetLearned(m_learned->known());
  return true;
}

ScanSummary TableScanner::ScanHole(const Image4& capture, const CardSink& place) {
  return partyScan(capture, ScanMode::kHole, m_templates, place);
}

ScanSummary TableScanner::ScanBoard(const Image4& capture, const CardSink& place,
                                    CardLearner* learner) {
  // Without a learner or a learned folder, cards are placed straight from the scan.
  if (learner == nullptr || !m_learned) {
    return partyScan(capture, ScanMode::kBoard, m_templates, place);
  }
  struct Placement {
    common::CanvasCard card;
    int slot = 0;
  };
  // Placements are buffered so that they reach `place` only after the learning below.
  std::vector<Placement> found;
  const ScanSummary summary = partyScan(capture, ScanMode::kBoard, m_templates,
                                        [&found](common::CanvasCard card, int slot) {
                                          found.push_back({card, slot});
                                        });
  if (summary.templateMissing) {
    // As without a learner: the cards found before the missing template are placed.
    for (const Placement& p : found) place(p.card, p.slot);
    return summary;
  }

  bool changed = false;
  KnownTemplates known = m_learned->known();
  std::vector<Placement> placed;
  for (const Placement& p : found) {
    // Board slots start at 2, and Contradicts takes a board position, so slot 2 (the first flop
    // card) is checked as position 0.
    const bool learned = m_templates.Learned(p.card.rank, p.card.suit) != nullptr;
    // Only a learned template is dropped: the built-in ones are the simulated client's and
    // stay as they are.
    if (learned && learner->Contradicts(p.card, p.slot - 2)) {
      m_learned->Drop(p.card);
      // The card's entry is cleared, so Learn is handed it as not known.
      known[static_cast<std::size_t>(knownIndex(p.card))] = nullptr;
      changed = true;
      continue;
    }
    if (!learned) {
      // The built-in template recognises this card: nothing to learn, and a strip cut from
      // this picture under another card's name would be refused as too close to it.
      known[static_cast<std::size_t>(knownIndex(p.card))] =
          m_templates.Get(p.card.rank, p.card.suit);
    }
    placed.push_back(p);
  }
  // Only outcomes with kLearned status are kept; every other status is skipped.
  for (const LearnOutcome& outcome : learner->Learn(capture, known)) {
    if (outcome.status != LearnStatus::kLearned) continue;
    m_learned->Add(outcome.announced.card, outcome.strip);
    changed = true;
  }
  // m_templates is refreshed only when a template was dropped or added.
  if (changed) m_templates.SetLearned(m_learned->known());
  for (const Placement& p : placed) place(p.card, p.slot);
  return summary;
}

// Reports only a change. m_reportedCount starts at -1, so the first folder taken is reported even
// with 0 learned; -1 itself is stored but never reported.
void TableScanner::ReportCountChange(const ScanHooks& hooks) {
  const int count = LearnedCount();
  if (count == m_reportedCount) return;
  m_reportedCount = count;
  if (hooks.learnedCount && count >= 0) hooks.learnedCount(count);
}

void TableScanner::ScanTable(const ScanHooks& hooks) {
  if (hooks.look) {
    const std::string look = hooks.look();
    if (!look.empty()) UseLearnedFolder(learnedCardsFolder(look));
  }
  ForgetIfRequested();
  ReportCountChange(hooks);

  Image4 image;
  // A seat outside the region table leaves the image empty, so the hole scan finds nothing.
  const int seat = hooks.chosenSeat ? hooks.chosenSeat() : 0;
  if (seat >= 1 && seat <= static_cast<int>(seatHoleRegions.size())) {
    CaptureRegion(image, seatHoleRegions[static_cast<std::size_t>(seat - 1)]);
    if (!hooks.debugCopyPath.empty()) WriteDebugCopy(image, hooks.debugCopyPath);
  }
  const ScanSummary hole = ScanHole(image, hooks.place);
  // A missing template ends the tick before the board is captured.
  if (hole.templateMissing) return;
  CaptureRegion(image, boardRegion);
  ScanBoard(image, hooks.place, hooks.learner);
  // Reports again because ScanBoard may have dropped or learned templates.
  ReportCountChange(hooks);
}

}  // namespace watch
