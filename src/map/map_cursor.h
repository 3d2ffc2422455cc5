// The map cursor: its cross on the map and its position text. Called by: keys, menus, the new-user setup.
#pragma once

namespace kelm {

// Draws the map cursor at its position.
void DrawMapCursor();

}  // namespace kelm
