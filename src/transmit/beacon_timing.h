// What the receive side and the aux devices tell the beacon scheduler: the own packet came back
// digipeated in space mode, a weather query asks for the next own position soon, a weather-station
// or DF reading arrived. Called by: the header parser, the dispatcher, the aux-device readers.
#pragma once

namespace kelm {

// The own packet was heard digipeated: the position and status periods become the maximum and
// both are next due that far from now.
void OwnPacketDigipeated();
// The next own position report is due at `secondsSinceMidnight`.
void SetNextPositionDue(float secondsSinceMidnight);
// A weather-station or DF-unit reading arrived: the position goes out now when it was not due
// within AuxTransmitSecs.
void AuxReadingArrived();

}  // namespace kelm
