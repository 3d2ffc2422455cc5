// The SETUP menu (Alt-S): a small tree of one-key menus over the station and device settings, with
// the DF SETUP, OTHER, MODES and FORMATS submenus here and the GPS and POSrate branches handed to
// their owners. Nothing is written to disk here: the SAVE item hands "SAVE" back to the caller.
// Called by: the key dispatcher.
#pragma once

#include <string>

namespace kelm {

// Runs the menu; `keyInOut` ends as "SAVE" (save the configuration), "DoPos" (from the GPS menu:
// show the positions list) or the last key typed. Always ends with the setup status line redrawn.
void SetupMenu(std::string& keyInOut);

}  // namespace kelm
