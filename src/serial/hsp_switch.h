// The hybrid single-port switch as other units see it. Called by: the decoder (no packet echo
// while the GPS has the TNC port).
#pragma once

namespace kelm {

// True while the switch has the TNC port on the GPS side.
bool HspSwitchOnGps();

}  // namespace kelm
