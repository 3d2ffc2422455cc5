// The hybrid single-port switch as other units see it. Called by: the decoder (no packet echo
// while the GPS has the TNC port), terminal mode (F8).
#pragma once

namespace kelm {

// True while the switch has the TNC port on the GPS side.
bool HspSwitchOnGps();
// Flips the switch to the GPS side (`toGps`) or back to the TNC side (terminal mode's F8).
void HspSwitch(bool toGps);

}  // namespace kelm
