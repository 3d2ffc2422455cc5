// The DF reader before it is built: does nothing yet.
#include "decode/df.h"

namespace kelm {

void ReadDfUnit(int, float) {}

}  // namespace kelm
