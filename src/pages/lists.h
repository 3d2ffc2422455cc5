// Station list pages. Called by: keys, start-up.
#pragma once

namespace kelm {

void ShowPositionList();
// Orders the station lists (long-idle housekeeping).
void OrderLists();

}  // namespace kelm
