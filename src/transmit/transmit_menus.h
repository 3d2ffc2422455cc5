// The transmit-side dialogues the SETUP menu opens (POSrate, meteor scatter) and the scheduler and
// own-packet values that settings changes move. Called by: the SETUP menu, the new-user setup.
#pragma once

namespace kelm {

// Asks the aux-device refresh and transmit periods.
void PosRateSetup();
// Prepares the meteor-scatter format (beam heading, power, duty cycle, sector).
void MeteorScatterSetup();
// Clears the flag that an own packet was heard back through a digipeater or space station.
void ClearDigipeatSeen();
// Sets both move counters of the game mode to 0.
void ResetGameCounters();
// Makes the status report due now with a period of `periodSecs`.
void RestartStatusBeacon(float periodSecs);

}  // namespace kelm
