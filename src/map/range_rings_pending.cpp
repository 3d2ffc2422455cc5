// Range and bearing before they are built: nothing is shown.
#include "map/range_rings.h"

namespace kelm {

void RangeBearing(int) {}

}  // namespace kelm
