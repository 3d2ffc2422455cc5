// What the receive side and the aux devices tell the beacon scheduler: the own packet came back
// digipeated in space mode, a weather query asks for the next own position soon, a weather-station
// or DF reading arrived. Called by: the header parser, the dispatcher, the aux-device readers.
#pragma once

#include "decode/handoffs.h"

namespace kelm {

// SetNextPositionDue: see decode/handoffs.h.
// A weather-station or DF-unit reading arrived: the position goes out now when it was not due
// within AuxTransmitSecs.
void AuxReadingArrived();

}  // namespace kelm
