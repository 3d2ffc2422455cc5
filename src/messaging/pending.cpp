// Morse before it is built: silent.
#include "messaging/morse.h"

namespace kelm {

void PlayMorse(std::string_view) {}

}  // namespace kelm
