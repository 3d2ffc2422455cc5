// Audible Morse alerts on the speaker: PlayMorse sounds a word (the alerts "K", "R", "QST", "EH"...
// and CW reading of new traffic), CwMenu is the Cw item of the CONTROLS menu.
// Called by: the error handler, alarms, the decoder and message code, the CONTROLS menu.
#pragma once

#include "decode/handoffs.h"

#include <string_view>

namespace kelm {

// Speaker frequency of Morse tones, Hz.
constexpr double MorseToneHz = 800;

// PlayMorse: see decode/handoffs.h.
// The CW menu: Enable, Disable, Setspeed, Test.
void CwMenu();

}  // namespace kelm
