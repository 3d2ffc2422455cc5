// The hybrid single-port switch (see hsp_switch.h). The switch position is the DTR line the
// station last set; the port starts on the TNC side.
#include "serial/hsp_switch.h"

#include "core/display_mode.h"
#include "core/state.h"
#include "serial/ports.h"
#include "serial/tnc_control.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

bool HspSwitchOnGps() {
  return G.gps.HspOnGps;
}

void HspSwitch(bool toGps) {
  auto& gps = G.gps;
  if (toGps) {
    SetDtr(false);
    gps.HspOnGps = true;
    gps.HspSwitchTime = Now();
    gps.GotPosition = gps.GotCourse = false;  // a fresh read of the GPS
    G.rt.NmeaFixComplete = false;
    ShowStatus("Toggling for NMEA...");
    if (G.set.HspMode == -2) TncWrite("\x05");  // the TNC's own switch: one Ctrl-E, no CR
  } else {
    SetDtr(true);
    SetRts(true);
    gps.HspOnGps = false;
    ShowStatus("HSP returned to TNC...");
    G.rt.AuxLastTime = Now();
    TncPace(0.1);
    TncReadAll();  // GPS sentences that arrived while switching
  }
}

void HspStep() {
  if (!HspSwitchOnGps()) {
    if (SecondsSince(G.rt.AuxLastTime) > G.set.AuxRefreshSecs) {
      if (OnStationView())
        G.rt.AuxLastTime = Now();  // the view page is not disturbed
      else
        HspSwitch(true);
    }
  } else if (SecondsSince(G.gps.HspSwitchTime) > HspGpsSideSeconds) {
    HspSwitch(false);
    ShowStatus("HSP PORT TIME OUT...");
  }
}

}  // namespace kelm

namespace kelm {

float HspSecondsToNextStep() {
  if (G.set.HspMode == 0 || G.set.AuxOff) return 1e6f;
  const float due =
      HspSwitchOnGps() ? G.gps.HspSwitchTime + HspGpsSideSeconds : G.rt.AuxLastTime + G.set.AuxRefreshSecs;
  return due - Now() + 0.01f;
}

}  // namespace kelm
