// The global store (see state.h).
#include "core/state.h"

#include <memory>

namespace kelm {

Globals G;

void ResetStation() {
  std::destroy_at(&G);
  std::construct_at(&G);
}

}  // namespace kelm
