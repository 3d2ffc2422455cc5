// The GPS menu of the SETUP menu: DGPS, the GPS modes, aux input off/on, the satellite page, the
// clock lock and the waypoint upload. Called by: the SETUP menu.
#pragma once

#include <string>

namespace kelm {

// The GPS menu; `keyInOut` ends as the answer ("DoPos" asks the caller to show the positions list).
void GpsMenu(std::string& keyInOut);

}  // namespace kelm
