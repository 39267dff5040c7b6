// The screen card scanner: once a tick, the chosen seat's hole cards and the board, read from
// the watched table window's pixels. wx-free; the program supplies the seat, the placements
// and what happens when a template is missing.
#pragma once

#include <functional>
#include <string>

#include "watch/card_scan.h"
#include "watch/image4.h"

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
};

// The templates and the tick's scan. One thread (the link's worker) only.
class TableScanner {
 public:
  // `loader` reads a template resource by name; `onMissing` is told a name that could not be
  // loaded (the program reports it and ends).
  TableScanner(CardTemplates::Loader loader, CardTemplates::MissingReport onMissing);

  // One complete scan: the chosen seat's rectangle (copied to the debug file), then the board,
  // each searched for all 52 cards, every card found handed to hooks.place.
  void ScanTable(const ScanHooks& hooks);

 private:
  CardTemplates m_templates;
};

}  // namespace watch
