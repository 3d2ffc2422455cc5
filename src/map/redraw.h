// The map page. Called by: start-up, keys, menus.
#pragma once

namespace kelm {

// Loads the map list (start-up).
void LoadMapList();
// Redraws the map page.
void RedrawMap();

}  // namespace kelm
