// The GPS menu of the SETUP menu (DGPS, the GPS modes, aux input off/on, the satellite page, the
// clock lock, the waypoint upload) and its GPS MODES submenu (which sentences are taken, the
// single-port sharing modes, the street export, the My$ mode, the NMEA log). Called by: the SETUP
// menu.
#pragma once

#include <string>

namespace kelm {

// The GPS menu; `keyInOut` ends as the answer ("DoPos" asks the caller to show the positions list).
void GpsMenu(std::string& keyInOut);
// The GPS MODES menu.
void GpsModesMenu(std::string& keyInOut);

}  // namespace kelm
