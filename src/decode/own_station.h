// The own station's entries in the tables: station entry 0, status entry 0 and the own position the
// table keeps, as the configuration file, the TNC layer and the transmit side reach them.
#pragma once

#include "decode/decode_state.h"
#include "serial/handoffs.h"

namespace kelm {

// OwnStationLine, OwnLat, OwnLon: see serial/handoffs.h (the TNC layer tells the TNC the own call
// and position).
// The own status line (status table entry 0), 80 characters.
TextLine80& OwnStatusLine();
// Decodes the position of the own station line into OwnLat and OwnLon.
void StoreOwnPosition();

}  // namespace kelm
