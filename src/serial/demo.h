// The embedded demo TNC: when no TNC is configured, `kelm --demo` runs tncsim on a pseudo-terminal
// playing the sample traffic of the station directory (DEMO\TRAFFIC.TXT, or the shipped copy) and
// hearing the station's own packets back through a digipeater. Entry points: StartDemoTnc,
// StopDemoTnc. Called by: main() for --demo.
#pragma once

#include <string>

namespace kelm {

// Starts tncsim (found next to the kelm binary, else in $KELM_TOOLS_DIR) and gives the
// pseudo-terminal's path to open as the TNC port. False when it cannot be found or started. The
// simulator is stopped at exit, and also ends by itself if the station dies.
bool StartDemoTnc(std::string& portNameOut);
// Stops the demo TNC now (nothing when none runs).
void StopDemoTnc();

}  // namespace kelm
