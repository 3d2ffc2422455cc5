// Weather alarms on received and own weather reports. Called by: the position step, the WX menu.
#pragma once

#include <string_view>

namespace kelm {

// Tests one weather line laid out like a station row; 12 when the alarm is raised, else 0.
int WeatherAlarmTest(std::string_view line);

}  // namespace kelm
