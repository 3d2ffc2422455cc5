// Weather alarms on received and own weather reports. Called by: the position step, the WX menu.
#pragma once

#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// WeatherAlarmTest: see decode/handoffs.h.

}  // namespace kelm
