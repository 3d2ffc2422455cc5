// NMEA position output on the aux port. Called by: the scheduler, the own-position commands and
// the station table (heard stations when OutNewGga is on).
#pragma once

namespace kelm {

// Builds and sends the position sentences of station `index` from its row.
void OutputOwnPosition(int index);

}  // namespace kelm
