// The screen card scanner: once a tick, the chosen seat's hole cards and the board, read from
// the watched table window's pixels. wx-free; the program supplies the seat, the placements
// and what happens when a template is missing.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "watch/card_learner.h"
#include "watch/card_scan.h"
#include "watch/image4.h"
#include "watch/learned_templates.h"

namespace watch {

// Replaces `image` by the part of the screen at `region` of the watched window, reduced to
// the palette. Nothing changes while no window is watched; the image is emptied when the
// window's rectangle cannot be read (the window has gone) or nothing can be captured.
void CaptureRegion(Image4& image, const Region& region);

// Where the last seat capture is copied for inspection: "cards.bmp" in the user's cache folder
// of the program, $XDG_CACHE_HOME (default ~/.cache) + "/Chipsentinel/Foldwatch" on POSIX
// systems, %LOCALAPPDATA%\Chipsentinel\Foldwatch on Windows.
std::string DebugCopyPath();

// Writes `image` as a 4-bit BMP file to `path` (an empty file for an empty image), through a
// temporary file renamed over it, so a reader never sees half a file; the missing folders
// are made private to the user. False when it could not be written.
bool WriteDebugCopy(const Image4& image, const std::string& path);

// What the scanner needs from the program.
struct ScanHooks {
  // The seat chosen in the main frame: 1 to 10, 0 when none.
  std::function<int()> chosenSeat;
  // Places one card found, with its slot, on the table canvas.
  CardSink place;
  // Where the seat capture is copied; empty for no copy.
  std::string debugCopyPath;
  // The board cards the chat announced, learned from the board capture; nullptr: no learning.
  CardLearner* learner = nullptr;
  // The watched client's look (see UseLearnedFolder); empty while it is not known, which keeps
  // the look used before. No function: no learned templates at all.
  std::function<std::string()> look{};
  // Told how many of the 52 cards are learned for the look, whenever that changes (and when a
  // look is first taken).
  std::function<void(int count)> learnedCount{};
};

// The templates and the tick's scan. One thread (the link's worker) only.
class TableScanner {
 public:
  // `loader` reads a template resource by name; `onMissing` is told a name that could not be
  // loaded (the program reports it and ends).
  TableScanner(CardTemplates::Loader loader, CardTemplates::MissingReport onMissing);

  // One complete scan: a forget request carried out and the look followed (hooks.look), then
  // the chosen seat's rectangle (copied to the debug file) and the board (see ScanBoard), each
  // searched for all 52 cards, every card found handed to hooks.place.
  void ScanTable(const ScanHooks& hooks);

  // Takes the learned templates kept in `folder` (learnedCardsFolder of a look), loading them,
  // when it is not the folder in use; the scanner uses them in place of the built-in ones.
  void UseLearnedFolder(const std::string& folder);
  // How many cards are learned in the folder in use; -1 before any folder was taken.
  int LearnedCount() const;

  // Asks the scanner to forget every learned template of its look at its next ScanTable.
  // Any thread.
  void RequestForget() { m_forgetRequested.store(true); }
  // Carries out a forget request, if one is pending; true when it did.
  bool ForgetIfRequested();

  // The seat's capture searched for the cards; each found goes to `place`.
  ScanSummary ScanHole(const Image4& capture, const CardSink& place);
  // The board capture searched for the cards, then, with a learner: a card that a learned
  // template placed where the chat announced another is not placed and its template is
  // dropped (the chat wins); then the announced cards not known yet are learned from the
  // capture and kept. A card counts as known when it has a learned template, or when its
  // built-in template found it in this capture (so the simulated client's look learns nothing). The
  // cards found go to `place` in the scan's order, after the learning.
  ScanSummary ScanBoard(const Image4& capture, const CardSink& place, CardLearner* learner);

 private:
  void ReportCountChange(const ScanHooks& hooks);

  CardTemplates m_templates;
  std::unique_ptr<LearnedTemplates> m_learned;
  std::atomic<bool> m_forgetRequested{false};
  int m_reportedCount = -1;
};

}  // namespace watch
