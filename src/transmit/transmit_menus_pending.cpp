// Transmit-side dialogues and scheduler values before the scheduler is built: nothing to do yet.
#include "transmit/transmit_menus.h"

namespace kelm {

void PosRateSetup() {}
void MeteorScatterSetup() {}
void ClearDigipeatSeen() {}
void ResetGameCounters() {}
void RestartStatusBeacon(float) {}

}  // namespace kelm
