// The street-atlas export files. Called by: the main loop, the V key, the station table.
#pragma once

namespace kelm {

void WriteStreetFiles();

}  // namespace kelm
