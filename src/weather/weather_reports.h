// Received weather: raw weather-station records and positionless weather reports.
// Called by: the dispatcher.
#pragma once

#include <string>
#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// PositionlessWeather: see decode/handoffs.h.

}  // namespace kelm
