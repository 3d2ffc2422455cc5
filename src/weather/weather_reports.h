// Received weather: raw weather-station records and positionless weather reports.
// Called by: the dispatcher.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// A raw weather-station record from `call9`: `n` the length class (14, 42 or 49), `start` the
// column the data begins at. True when it was taken (decoding of the packet ends).
bool RawWeatherData(std::string_view call9, std::string& line, int n, int start);
// A positionless weather report ("_" payload) of the current station.
void PositionlessWeather(std::string& line, int headerEnd);

}  // namespace kelm
