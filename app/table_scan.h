// The program's screen scan of the watched table: the scanner with the card-corner templates
// from the program's resources, the seat from the main frame, the cards to the canvas.
#pragma once

namespace app {

// One complete scan (see watch::TableScanner::ScanTable). A missing template shows "Can't load
// <name>" (caption "Error Window Name", OK and Cancel) on the GUI thread while this thread
// waits, then ends the program with status 1 whichever button was used. The link's worker
// only: the templates are kept between calls and are not shared.
void ScanTable();

}  // namespace app
