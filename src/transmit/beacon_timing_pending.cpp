// Scheduler hooks before the scheduler is built: nothing is rescheduled.
#include "transmit/beacon_timing.h"

namespace kelm {

void OwnPacketDigipeated() {}
void SetNextPositionDue(float) {}

}  // namespace kelm
