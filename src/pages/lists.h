// The station list pages: the positions list, the latest-status list, the heard-per-hour page and
// the JUST page of filtered stations, with their paging (PageWindow) and the row each station is
// listed on. (The station read-out under the map is the map's: map/hooking.h.)
// Called by: the key dispatcher, the list commands, start-up, housekeeping (alarm read-out).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelm {

// The end of a listed row of a station heard only on the network feed so far.
constexpr std::string_view NetworkListTag = "(net)";

// The page rule: `top` wraps (past `count` to 0, below 0 to the last page), `last` is
// min(top + PageSize, count); prints "Pg n of m" at row 5, column 71 when count > PageSize.
void PageWindow(int& top, int count, int& last);
// The lines of a list page: screen rows minus 9.
int PageSize();

// The positions list ("POS"); `key` "J" leaves out the cursor hint.
void ShowPositionsPage(std::string_view key = "");
// The positions list at its current page (the P key).
void ShowPositionList();
// The latest-status list ("LSL").
void ShowStatusPage();
// The heard-per-hour page ("POH").
void ShowHeardPage();
// The JUST page ("POS-J"): the stations `key` selects, from JustListTop on, also written to
// `outputTarget` ("O" nowhere, "LPT1" the printer, else a file).
void ShowJustPage(std::string_view key, std::string_view outputTarget);
// Draws the positions-type page the display mode names again ("POH" heard, else positions),
// keeping the list cursor where it is.
void RedrawPositionsPageInPlace();
// Draws the latest-status page again keeping the list cursor.
void RedrawStatusPageInPlace();

// Orders the latest-status list and the stations by the time of their last report (oldest first).
void OrderLists();

// The station indices in the order the positions list shows them: the table's order, or, while it
// is sorted by distance (and the own position is set), the own station first, then by distance
// from it, stations without a position last.
std::vector<int> PositionsOrder();
// The "=" key on the positions list: sorted by distance, or back to the table's order.
void TogglePositionsOrder();

// The list cursor: the screen row it is on, and moving it one line (Up -1, Down +1), which pages
// the list when it leaves the page.
int ListCursorRow();
void MoveListCursor(int lines);
// Puts the list cursor on list line `line` (the first list line is 5).
void SetListCursorLine(int line);
// True on the pages the list cursor works on ("LS", "HE", "PO" except the JUST page "POS-J").
bool ListCursorPage();
// Shows the list cursor's line in reverse video on a page that has the cursor (none elsewhere).
void ShowListCursor();

}  // namespace kelm
