// Weather-station records on the aux port and the own weather line. Called by: the main loop.
#pragma once

#include <string>

#include "decode/handoffs.h"

namespace kelm {

// Reads the weather station into the work row.
void ReadWeatherStation();
// ShowWeatherLine: see decode/handoffs.h.

}  // namespace kelm
