// Received weather before it is built: not taken.
#include "weather/weather_reports.h"

namespace kelm {

bool RawWeatherData(std::string_view, std::string&, int, int) {
  return false;
}
void PositionlessWeather(std::string&, int) {}

}  // namespace kelm
