// The operator's keys: one key per main-loop pass, dispatched by the single-key and extended-key
// tables, then the after-dispatch steps. Called by: the main loop.
#pragma once

#include <string>
#include <vector>

namespace kelm {

void KeyboardStep();
// The mouse handler: may put key text into G.rt.KeyText.
void MouseStep();
// Every key text the tables dispatch (the digits of the saved map views, the single keys, the
// extended keys); the zoom and paging keys are the map's (ZoomAndPagingStep). For the key summary.
std::vector<std::string> DispatchedKeys();

}  // namespace kelm
