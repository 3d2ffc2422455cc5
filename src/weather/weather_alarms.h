// Weather alarms: the test of one weather report against the operator's limits, the alarm raised
// once each time a station's weather crosses a limit, and the WX menu's Alarms entry.
// Called by: the position step, the received-weather decoders, the own weather-station reader,
// the WX menu.
#pragma once

#include <string_view>

namespace kelm {

// Tests one weather line laid out like a station row against the limits, when its position lies
// within WxAlarmRangeMiles of the map centre; 12 when a limit is broken, else 0.
int WeatherAlarmTest(std::string_view line);
// Tests the weather report `row` of station `index` and raises the alarm (the row's mark "A",
// AlarmStation, a Morse "WX" and the station's weather on the warning row) when the station's
// weather has just crossed a limit: a station stays raised once until a report within the limits.
// True when the alarm was raised.
bool WeatherAlarmCheck(int index, std::string_view row);
// WX menu entry Alarms: shows the limits and changes one, clears the alarm or restarts the rain.
void WeatherAlarmMenu();

}  // namespace kelm
