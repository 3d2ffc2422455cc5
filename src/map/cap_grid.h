// The civil-air-patrol grid labels over the map: the names of the aeronautical sectional charts at
// wide ranges, the quarter-degree cell numbers of the chart under the cursor at medium ranges, and
// the letter-number squares at the closest ranges. The chart table is SYSTEM\CAPGRID.DAT, 37
// records of 24 characters: name (1-6), north edge (8-12, degrees north), west edge (14-18,
// degrees west), quarter-degree columns (20-21) and rows (23-24).
// Entry points: CapGridOverlay. Called by: the map redraw (unless the grid is disabled), the PLOTS menu.
#pragma once

namespace kelm {

// Labels the chart names and cells around the cursor; listRange is the chosen map's list range.
void CapGridOverlay(float listRange);

}  // namespace kelm
