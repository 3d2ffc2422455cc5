// NMEA output before it is built: nothing is sent.
#include "gps/gps_output.h"

namespace kelm {

void OutputOwnPosition(int) {}

}  // namespace kelm
