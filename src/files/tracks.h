// Track history files (the track memory written to HSTS\TKddhhmm.HST) and the beacon log (the
// chronological list written to LOGS\BLddhhmm.LOG). Called by: the station table when the track
// memory is full (through its hand-off), the backup save, the housekeeping tick (log requests).
#pragma once

#include <string>

namespace kelm {

// Saves the track memory to a dated file when logging is on or the save is a named one (the
// memory is then empty); otherwise, when the memory is full, drops its 10 oldest points.
void SaveTracks();
// The text of track lines 1..TrackCount, one line each (trailing blanks removed), CR LF ended.
std::string TrackFileText();

}  // namespace kelm
