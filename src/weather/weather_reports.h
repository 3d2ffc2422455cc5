// Received weather: raw weather-station records relayed over the air and positionless weather
// reports. Called by: the dispatcher.
#pragma once

#include <string>
#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// RawWeatherData and PositionlessWeather: see decode/handoffs.h.

}  // namespace kelm
