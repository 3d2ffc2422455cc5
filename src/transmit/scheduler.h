// The beacon scheduler: due times and decaying periods of the own position, status and objects,
// the daily step, the countdown on the status field, the delayed acknowledgement, meteor scatter.
// Called by: the housekeeping tick.
#pragma once

#include <string>

namespace kelm {

// Refreshes the own UTC and local time stamps.
void RefreshTimeStamps();
// The daily and beacon step of the scheduler.
void SchedulerPass();
// The countdown text on the status field (also sends a prepared query).
void RefreshTopLine();
// The meteor-scatter transmission step.
void MeteorScatterStep();
// Network-control cycle: transmits station `index`'s row as an object with command "X".
void NetControlSend(int index);
// Chooses the digipeater path for the next transmission on `port`.
void SelectPath(int port);

}  // namespace kelm

namespace kelm {

// The network-control cycle step of the housekeeping tick.
void NetControlStep();
// The fast-start rule of the housekeeping tick (GPS beacon option, digipeat-seen flag).
void FastStartStep();

}  // namespace kelm
