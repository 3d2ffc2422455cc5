// Reading aloud before it is built: silent.
#include "messaging/read_aloud.h"

namespace kelm {

void ReadNewestAloud() {}

}  // namespace kelm
