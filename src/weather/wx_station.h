// Weather-station records on the aux port and the own weather line. Called by: the main loop.
#pragma once

#include <string>

namespace kelm {

// Reads the weather station into the work row.
void ReadWeatherStation();
// Shows station `index`'s weather on the warning line.
void ShowWeatherLine(int index);

}  // namespace kelm
