// Audible Morse alerts on the speaker. Called by: the error handler, alarms, new traffic.
#pragma once

#include <string_view>

namespace kelm {

// Sounds `text` in Morse at the set speed; silent with BeepsOff or while dozing.
void PlayMorse(std::string_view text);

}  // namespace kelm
