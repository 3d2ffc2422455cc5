// What the operator must know stays in view: the ports' states at the end of the operating status
// line's row on every page, a notice on the question line that goes when what it told is over, and
// a notice of lost data that comes back over every redraw until the operator has seen it.
// Each of them is drawn only when the screen does not show it already, so the loop may call them
// every pass; under an open question their drawing is held as all the duties' drawing is.
// Called by: the main loop (station/mainloop.cpp) and the backup reload (files/backup.cpp).
#pragma once

#include <string_view>

namespace kelm {

// Seconds a notice of lost data stands on the screen (after the redraw that last showed it again)
// before a redraw may take it away; the next key takes it away at once.
constexpr double LostDataNoticeSeconds = 8;

// Keeps row R - 1 ending with "|" + the ports' and the feed's states (PortStateText: "TNC down
// NET verif") on every page, as the operating status line ends with them. A change is drawn at
// once, over the end of whatever the row shows (the blanks of a shorter field still shown are
// cleared; no state takes the field away); states that stay are put back only where the page left
// the row empty, never over a warning or a page's text. Nothing while the screen dozes.
void KeepPortStatesShown();
// A line drawn on row R - 1 (the map's scale line, the positions legend, the list pages' hint, a
// warning) gives the row's last columns to the states, unless they would cover one of its first
// `keepCols` columns: called right after the line was drawn.
void EndRowWithPortStates(int keepCols = 0);

// What the notice `text` (shown with ShowOnQuestionLine) told is over: the question line is cleared
// when it still shows it.
void ClearNoticeShown(std::string_view text);

// Shows a notice of lost data on the question line and keeps it: KeepLostDataNoticeShown puts it
// back after a page or the map drew over it, until the operator has seen it.
void ShowLostDataNotice(std::string_view text);
// At the end of a pass, once the page is drawn: the notice kept goes back on the question line when
// it is not there, unless it already stood LostDataNoticeSeconds since it was last put back.
void KeepLostDataNoticeShown();
// The operator pressed a key: a notice kept that was on the screen has been seen.
void OperatorKeyTaken();

// A fresh station (ResetStation): no notice kept, no field shown.
void ResetNotices();

}  // namespace kelm
