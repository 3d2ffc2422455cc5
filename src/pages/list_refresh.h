// The list pages' answers to a changed station or status line. Called by: the station table's
// follow-ups, the dispatcher and the main loop after a row or status entry changed.
// PrintPositionsLine and RefreshStatusPage are hand-offs of the receive path (decode/handoffs.h).
#pragma once

#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// Refreshes a station's line on the current list page after its row changed (tag " Pos" etc.):
// the positions page reprints it, other pages but the view page show the tag and the row on the
// warning line.
void RefreshListLine(int station, std::string_view tag);

}  // namespace kelm
