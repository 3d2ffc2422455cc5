// The texts written beside a station's symbol on the map: the call, the weather of a weather
// station (wind, temperature or pressure, after the report's time), or course, speed and altitude.
// Entry point: StationLabel. Called by: the station plot (map/symbols). The weather values are
// the display strings of the weather side (weather/weather_text.h).
#pragma once

#include <string>
#include <string_view>

#include "core/types.h"

namespace kelm {

// The label of station row `row` in label format `format` (G.set.LabelFormat): the call (columns
// 1-9); for a weather station in the Winds, Temps or Baro format that carries the value, the time
// of the report (columns 14-18) and the value; in the Spd/alt format columns 38-44 and, when the
// report holds "/A=", "/" + the altitude in thousands of feet + "k'".
std::string StationLabel(const StationRow& row, int format);

}  // namespace kelm
