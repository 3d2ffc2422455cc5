// The hybrid single-port switch (see hsp_switch.h). The switch position is the DTR line the
// station last set; the port starts on the TNC side.
#include "serial/hsp_switch.h"

#include "core/display_mode.h"
#include "core/state.h"
#include "serial/handoffs.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "serial/tnc_lines.h"
#include "text/text.h"

namespace kelm {

bool HspSwitchOnGps() {
  return G.ser.HspOnGps;
}

void HspSwitch(bool toGps) {
  auto& ser = G.ser;
  if (toGps) {
    SetDtr(false);
    ser.HspOnGps = true;
    ser.HspSwitchTime = Now();
    GpsReadStarts();
    ShowStatus("Toggling for NMEA...");
    if (G.set.HspMode == -2) TncWrite("\x05");  // the TNC's own switch: one Ctrl-E, no CR
  } else {
    SetDtr(true);
    SetRts(true);
    ser.HspOnGps = false;
    ShowStatus("HSP returned to TNC...");
    G.ser.AuxLastTime = Now();
    TncPace(0.1);
    DropTncReplies();  // GPS sentences that arrived while switching (a monitor line is decoded)
  }
}

void HspStep() {
  if (!HspSwitchOnGps()) {
    if (SecondsSince(G.ser.AuxLastTime) > G.set.AuxRefreshSecs) {
      if (OnStationView())
        G.ser.AuxLastTime = Now();  // the view page is not disturbed
      else
        HspSwitch(true);
    }
  } else if (SecondsSince(G.ser.HspSwitchTime) > HspGpsSideSeconds) {
    HspSwitch(false);
    ShowStatus("HSP PORT TIME OUT...");
  }
}

}  // namespace kelm

namespace kelm {

float HspSecondsToNextStep() {
  if (G.set.HspMode == 0 || G.set.AuxOff) return 1e6f;
  const float due =
      HspSwitchOnGps() ? G.ser.HspSwitchTime + HspGpsSideSeconds : G.ser.AuxLastTime + G.set.AuxRefreshSecs;
  return due - Now() + 0.01f;
}

}  // namespace kelm
