// The global store (see state.h).
#include "core/state.h"

#include <cmath>
#include <memory>

#include "platform/platform.h"

namespace kelm {

Globals G;

void ResetStation() {
  std::destroy_at(&G);
  std::construct_at(&G);
}

float Now() { return static_cast<float>(platform::SecondsSinceMidnight()); }
float SecondsSince(float then) { return std::fabs(Now() - then); }

}  // namespace kelm
