// The map menu's displays: the map-list borders and the borders message the redraw runs, the
// first-run hints, the point-of-interest overlay files of POS, the call-sign overlay of
// SYSTEM\DXCALLS.DAT, the mile markers of SYSTEM\MILEMARK.DAT, the grid-square labels, and the
// DF or power-height-gain plot the menu asked the next redraw for.
// Called by: map/redraw (MapBrdrs, ShowBordersMessage, ShowFirstRunHints, RunRequestedPlot) and
// the MAPS menu of map/map_commands (the rest).
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// One map-list entry in borders mode: its name at the lower right corner of its coverage box.
void MapBrdrs(float lon, float lat, float range, std::string_view name, bool highlighted);
// The borders-mode notice on the two bottom rows (when BordersMode is on).
void ShowBordersMessage();
// The hints of a new station whose own position was never set.
void ShowFirstRunHints();
// Runs the plot in G.map.PlotRequest (DF and power-height-gain circles show nothing on the text
// screen) and clears the request.
void RunRequestedPlot();

// The OVERLAYS menu: picks a file of POS, then shows its points as objects, once or added to the
// station table.
void LoadOverlay();
// The call-sign overlay: the names of SYSTEM\DXCALLS.DAT at their positions over the current map.
void ShowDxCalls();
// Mrkrs: asks an interstate and a mile post and draws the line of that mile across the map (as
// dots, while map lines are drawn).
void MileMarkers();
// The grid squares (four-character locators) of the view, each at its square's south-east corner.
void GridSquareOverlay();

// The six-character grid locator of (lat north, lon west), "" outside -90..90 / -180..180.
std::string GridLocator(float lat, float lon);
// The mile post's coordinate on a record from m1 at c1 to m2 at c2: c2 - (m2 - mile)(c2 - c1)/(m2 - m1).
float MileCoordinate(float mile, float m1, float m2, float c1, float c2);

}  // namespace kelm
