// Paging and line selection on the station list pages, driven by the zoom and paging keys (PgUp,
// PgDn, Home), which zoom the map on any other page. Called by: the key dispatcher
// (ZoomAndPagingStep) and the mouse.
#pragma once

#include <string>

namespace kelm {

// A zoom or paging key (PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn, Home, by the second byte of the extended
// key): on a list page it pages the list or selects its line, on any other page it zooms the map.
// False when `key` is none of them (or a Ctrl zoom on a list). LastCommandKey then names the page
// to show again, or is left as it is (the map is to be re-centred and redrawn).
bool ZoomAndPagingStep(const std::string& key);

// Moves the list shown one page forward (+1) or back (-1): the page step is added to its top index.
void PageList(int direction);
// Home on a list page: the line under the list cursor becomes the current station.
void SelectListLine();
// The mouse pointed at virtual y on a list page: the list cursor goes to that line.
void SetListCursorY(float y);

}  // namespace kelm
