// Station list pages. Called by: keys, start-up.
#pragma once

namespace kelm {

void ShowPositionList();
// Orders the station lists (long-idle housekeeping).
void OrderLists();
// The station read-out under the map for station `index`.
void ShowStationInfo(int index);

}  // namespace kelm
