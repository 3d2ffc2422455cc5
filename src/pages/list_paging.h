// Paging and line selection on the station list pages, driven by the zoom and paging keys of the
// map view (PgUp, PgDn, Home). Called by: map/view's ZoomAndPagingStep and the mouse.
#pragma once

namespace kelm {

// Moves the list shown one page forward (+1) or back (-1): the page step is added to its top index.
void PageList(int direction);
// Home on a list page: the line under the list cursor becomes the current station.
void SelectListLine();
// The mouse pointed at virtual y on a list page: the list cursor goes to that line.
void SetListCursorY(float y);

}  // namespace kelm
