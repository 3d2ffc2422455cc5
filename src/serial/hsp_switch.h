// The hybrid single-port switch: a TNC and a GPS share the TNC port through a switch on the DTR
// line (HSP: DTR on = TNC, DTR off = GPS), or through a TNC with a built-in switch that a Ctrl-E
// byte hands to the GPS (ESP). The station flips to the GPS side every aux refresh period, takes a
// fix from the sentences that arrive on the TNC port, and flips back at once, or after 2 s.
// Called by: the main loop and the receive step (HspStep), the NMEA handler and the satellite
// page (back to the TNC), terminal mode (F8), the decoder (no packet echo on the GPS side).
#pragma once

namespace kelm {

// Seconds the GPS side is held at most.
constexpr float HspGpsSideSeconds = 2;

// True while the switch has the TNC port on the GPS side.
bool HspSwitchOnGps();
// Flips the switch to the GPS side (true) or back to the TNC (false).
void HspSwitch(bool toGps);
// Seconds until the switch is due to flip (a large number when single-port mode is off), so the
// idle loop wakes in time.
float HspSecondsToNextStep();

}  // namespace kelm
