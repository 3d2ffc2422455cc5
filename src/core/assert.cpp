// The end of a failed KELM_ASSERT (see assert.h).
#include "core/assert.h"

#include <cstdio>
#include <cstdlib>

namespace kelm {

void AssertionFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace kelm
