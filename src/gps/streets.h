// The street-atlas export files and their settings. Called by: the main loop, the V key, the
// station table, the CONTROLS menu (StreetsMenu).
#pragma once

namespace kelm {

void WriteStreetFiles();
// The street-atlas export settings.
void StreetsMenu();

}  // namespace kelm
