// Station symbols on the map. Called by: the map redraw, the station table (a new report is drawn
// from the scratch row before it is stored).
#pragma once

#include <string_view>

namespace kelm {

// Plots station `index` (forced: draw even when unchanged); `plotted` is set when it lay in view.
void DrwUnit(bool forced, int index, std::string_view filter, bool& plotted);

}  // namespace kelm
