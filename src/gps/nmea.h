// NMEA sentences from the own GPS and from heard packets, and the satellite display.
// Called by: the main loop's NMEA wait, the dispatcher.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Handles one NMEA sentence `line` for station `call`, editing `workRow` (the own row when from the GPS).
void HandleNmea(std::string_view line, int position, std::string_view call, std::string& workRow);
// The satellite display: mode 1 text from the TNC port, mode 2 text from the aux port.
void SatelliteDisplay(int mode, std::string& text);

}  // namespace kelm
