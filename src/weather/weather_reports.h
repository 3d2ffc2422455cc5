// Received weather: raw weather-station records relayed over the air and positionless weather
// reports. Called by: the dispatcher.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// A raw weather-station record from `call9`: `n` the length class (14, 42 or 49), `start` the
// column the converter's data begins at. The station's row gets the weather text and the receive
// time; its position is left as it was. True when it was taken (decoding of the packet ends).
bool RawWeatherData(std::string_view call9, std::string& line, int n, int start);
// A positionless weather report ("_" + «MMDDHHMM» + "c" direction "s" speed and the other fields)
// of the current station: its row keeps the position and gets the report's time and weather.
// False when the payload is not laid out so (it is then decoded as any other payload).
bool PositionlessWeather(std::string& line, int headerEnd);

}  // namespace kelm
