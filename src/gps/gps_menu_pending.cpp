// The GPS menu before it is built: does nothing yet.
#include "gps/gps_menu.h"

namespace kelm {

void GpsMenu(std::string&) {}

}  // namespace kelm
