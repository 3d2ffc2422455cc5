// The station's clock (see state.h). The store itself, G, is defined with the records it refers to
// in station/store.cpp.
#include "core/state.h"

#include <cmath>

#include "platform/platform.h"

namespace kelm {

float Now() { return static_cast<float>(platform::SecondsSinceMidnight()); }
float SecondsSince(float then) { return std::fabs(Now() - then); }

}  // namespace kelm
