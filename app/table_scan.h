// The program's screen scan of the watched table: the scanner with the card-corner templates
// from the program's resources, the seat from the main frame, the cards to the canvas.
#pragma once

#include <string>

namespace app {

// One complete scan (see watch::TableScanner::ScanTable). A missing built-in template shows
// "Can't load <name>" (caption "Error Window Name", OK and Cancel) on the GUI thread while this
// thread waits, then ends the program with status 1 whichever button was used. The board
// cards that the chat announces (the main frame's card learner) are learned for the watched
// client's look (WatchedLook), and the count of learned cards goes to the main frame's status
// bar. The link's worker only: the templates are kept between calls and are not shared.
void ScanTable();

// Asks the scan to forget the learned cards of the current look at its next tick. Any thread.
void RequestForgetLearnedCards();

// The look whose learned cards the scan uses: the "CardLook" setting when it is not empty,
// else the watched window's class ("unnamed" for a window without one); empty while no window
// is watched. Any thread.
std::string WatchedLook();

}  // namespace app
