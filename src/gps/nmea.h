// NMEA sentences from the own GPS and from heard packets, and the satellite display.
// Called by: the main loop's NMEA wait, the dispatcher.
#pragma once

#include <string>
#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// HandleNmea: see decode/handoffs.h.
// The satellite display: mode 1 text from the TNC port, mode 2 text from the aux port.
void SatelliteDisplay(int mode, std::string& text);

}  // namespace kelm
