// The operator's keys: one key per main-loop pass, dispatched by the single-key and extended-key
// tables, then the after-dispatch steps. Called by: the main loop.
#pragma once

namespace kelm {

void KeyboardStep();
// The mouse handler: may put key text into G.rt.KeyText.
void MouseStep();

}  // namespace kelm
