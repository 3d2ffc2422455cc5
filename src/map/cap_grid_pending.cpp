// The grid overlay before it is built: nothing is shown.
#include "map/cap_grid.h"

namespace kelm {

void CapGridOverlay(float) {}

}  // namespace kelm
