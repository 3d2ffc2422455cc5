// Weather alarms before they are built: never raised.
#include "weather/weather_alarms.h"

namespace kelm {

int WeatherAlarmTest(std::string_view) {
  return 0;
}

}  // namespace kelm
