// Track files before they are built: nothing is saved (the station table thins the memory).
#include "files/tracks.h"

namespace kelm {

void SaveTracks() {}

}  // namespace kelm
