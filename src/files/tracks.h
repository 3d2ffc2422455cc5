// Track history files. Called by: the station table when the track memory is full, the backup.
#pragma once

namespace kelm {

// Saves the track memory to a dated file when logging is on, else drops its 10 oldest points.
void SaveTracks();

}  // namespace kelm
