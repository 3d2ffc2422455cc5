// Map routines called before the map is built.
#include "map/redraw.h"

#include "core/prompts.h"
#include "core/state.h"

namespace kelm {

// Until the map is built the map page is an empty page with the status lines.
void RedrawMap() {
  ClearScreen();
  G.rt.DisplayMode = " MP";
  DrawSetupStatus();
  ShowMenuLine(false);
}

}  // namespace kelm
