// The map menu's displays that the map redraw runs: the map-list borders, the borders message,
// the first-run hints and the DF or power-height-gain plot the menu asked for.
// Called by: map/redraw.
#pragma once

#include <string_view>

namespace kelm {

// One map-list entry in borders mode: its name at the lower right corner of its coverage box.
void MapBrdrs(float lon, float lat, float range, std::string_view name, bool highlighted);
// The borders-mode notice on the two bottom rows (when BordersMode is on).
void ShowBordersMessage();
// The hints of a new station whose own position was never set.
void ShowFirstRunHints();
// Runs the plot in G.map.PlotRequest.
void RunRequestedPlot();

}  // namespace kelm
