// The single-port switch before it is built: always on the TNC side.
#include "serial/hsp_switch.h"

namespace kelm {

bool HspSwitchOnGps() {
  return false;
}

void HspSwitch(bool) {}

}  // namespace kelm
