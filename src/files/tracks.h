// Track history files (the track memory written to HSTS\TKddhhmm.HST) and the beacon log (the
// chronological list written to LOGS\BLddhhmm.LOG). Called by: the station table when the track
// memory is full (through its hand-off), the backup save, the housekeeping tick (log requests).
#pragma once

#include <string>

#include "decode/handoffs.h"

namespace kelm {

// SaveTracks (the station table's hand-off when the track memory is full, also the backup save):
// see decode/handoffs.h.

// The text of track lines 1..TrackCount, one line each (trailing blanks removed), CR LF ended.
std::string TrackFileText();

}  // namespace kelm
