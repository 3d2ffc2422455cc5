// Weather alarms: the test of one weather report against the operator's limits, the alarm raised
// once each time a station's weather crosses a limit, and the WX menu's Alarms entry.
// Called by: the position step, the received-weather decoders, the own weather-station reader,
// the WX menu.
#pragma once

#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// Tests one weather line laid out like a station row against the limits, when its position lies
// within WxAlarmRangeMiles of the map centre; 12 when a limit is broken, else 0.
int WeatherAlarmTest(std::string_view line);
// WeatherAlarmCheck: see decode/handoffs.h.
// WX menu entry Alarms: shows the limits and changes one, clears the alarm or restarts the rain.
void WeatherAlarmMenu();

}  // namespace kelm
