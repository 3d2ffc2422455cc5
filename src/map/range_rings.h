// The range and bearing from the view centre to the map cursor, with the range-ring labels.
// Called by: the line pass (map lines off), the station read-out, the map menu.
#pragma once

namespace kelm {

// Shows range and bearing at row 4; with ringLabels not 0 first labels the four range rings.
void RangeBearing(int ringLabels);

}  // namespace kelm
