// GPS routines called before the NMEA side is built: each does nothing yet.
#include "gps/nmea.h"

namespace kelm {

void HandleNmea(std::string_view, int, std::string_view, std::string&) {}
void SatelliteDisplay(int, std::string&) {}

}  // namespace kelm
