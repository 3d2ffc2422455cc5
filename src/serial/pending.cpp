// Serial-layer routines the station calls before the hybrid single-port switch is built.
#include "serial/tnc_control.h"

namespace kelm {

void HspStep() {}

}  // namespace kelm
