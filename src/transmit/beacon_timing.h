// What the receive side tells the beacon scheduler: the own packet came back digipeated in space
// mode, or a weather query asks for the next own position soon. Called by: the header parser and
// the dispatcher.
#pragma once

namespace kelm {

// The own packet was heard digipeated: the position and status periods become the maximum and
// both are next due that far from now.
void OwnPacketDigipeated();
// The next own position report is due at `secondsSinceMidnight`.
void SetNextPositionDue(float secondsSinceMidnight);

}  // namespace kelm
