// The civil-air-patrol grid labels over the map. Called by: the map redraw, the map menu.
#pragma once

namespace kelm {

// Labels the chart names and cells around the cursor; listRange is the chosen map's list range.
void CapGridOverlay(float listRange);

}  // namespace kelm
