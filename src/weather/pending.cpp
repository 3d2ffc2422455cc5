// Weather routines called before the weather side is built: each does nothing yet.
#include "weather/wx_station.h"

namespace kelm {

void ReadWeatherStation() {}
void ShowWeatherLine(int) {}

}  // namespace kelm
