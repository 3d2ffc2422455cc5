// Scheduler routines called before the transmit side is built: each does nothing yet.
#include "transmit/scheduler.h"

namespace kelm {

void RefreshTimeStamps() {}
void SchedulerPass() {}
void RefreshTopLine() {}
void MeteorScatterStep() {}
void NetControlSend(int) {}
void SelectPath(int) {}

}  // namespace kelm

namespace kelm {

void NetControlStep() {}
void FastStartStep() {}

}  // namespace kelm
