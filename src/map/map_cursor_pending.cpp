// The map cursor before the map is built: nothing to draw yet.
#include "map/map_cursor.h"

namespace kelm {

void DrawMapCursor() {}

}  // namespace kelm
