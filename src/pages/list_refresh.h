// The list pages' answers to a changed station or status line. Called by: the station table and
// the dispatcher after a row or status entry changed.
#pragma once

namespace kelm {

// Reprints station `index`'s line on the positions page (the page is on screen).
void PrintPositionsLine(int index);
// Redraws the latest-status page when it is on screen.
void RefreshStatusPage();

}  // namespace kelm
