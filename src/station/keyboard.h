// The operator's keys: one key per main-loop pass, dispatched by the single-key and extended-key
// tables, then the after-dispatch steps. Called by: the main loop.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kelm {

void KeyboardStep();
// The screen's size from the terminal's and the layout F7 chose: G.scr.ScreenRows, ScreenCols and
// the cell height (ComputeScreenRows derives the rest).
void ApplyScreenSize();
// A terminal that changed its size since the last look: the screen takes the new size and the
// page on it is drawn again at once (each main-loop pass).
void FollowTerminalSize();
// The mouse handler: may put key text into G.keys.KeyText.
void MouseStep();
// The mouse as keys: on the map the cursor follows the pointer; a click is Enter, the right button
// shows the zoom bar and a left click on it gives the chosen zoom (Home); on a list page a click
// moves the list cursor to its line (the right button also selects it: Home). "" when there is no key.
std::string MapMouseKey(const platform::MouseState& mouse);
// Every key text the tables dispatch (the digits of the saved map views, the single keys, the
// extended keys); the zoom and paging keys go to ZoomAndPagingStep (pages/list_paging.h). For the key summary.
std::vector<std::string> DispatchedKeys();

}  // namespace kelm
