// Track history files. Called by: the station table when the track memory is full, the backup.
#pragma once

#include "decode/handoffs.h"

namespace kelm {

// SaveTracks: see decode/handoffs.h.

}  // namespace kelm
