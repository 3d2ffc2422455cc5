// What the screen shows, asked by name. G.scr.DisplayMode holds the mode text of the page on the
// screen: " MP" the map, "READ" the message page, "BLTN" the bulletins, "TRAF" the traffic page,
// "VIEW" one station's view, "POS", "POS-J", "POH" and "POD" the positions pages, "LSL" the status
// list, "SATS" the satellite page, "TLM" telemetry, "GATE" the gateway page, "CD" the cap grid,
// "DOZ" the screen saver, "STN" one station's page, "OTHR" any other page. Tests of the mode go through these, never through the text itself.
// Called by: every subsystem that draws only when its page is on the screen.
#pragma once

#include <string_view>

#include "core/state.h"

namespace kelm {

// The mode is exactly `mode`.
inline bool DisplayModeIs(std::string_view mode) { return G.scr.DisplayMode == mode; }
// The mode begins with `prefix` (a family of pages: "PO" every positions page).
inline bool DisplayModeStartsWith(std::string_view prefix) {
  return std::string_view(G.scr.DisplayMode).starts_with(prefix);
}

inline bool OnMapPage() { return DisplayModeStartsWith(" MP"); }
inline bool OnMessagePage() { return DisplayModeIs("READ"); }
inline bool OnBulletinPage() { return DisplayModeIs("BLTN"); }
inline bool OnTrafficPage() { return DisplayModeIs("TRAF"); }
inline bool OnStationView() { return DisplayModeStartsWith("VIEW"); }
inline bool OnPositionsPage() { return DisplayModeStartsWith("POS"); }
inline bool OnSatellitePage() { return DisplayModeStartsWith("SATS"); }
inline bool OnTelemetryPage() { return DisplayModeStartsWith("TLM"); }
inline bool OnGatewayPage() { return DisplayModeIs("GATE"); }
inline bool OnStationPage() { return DisplayModeIs("STN"); }

}  // namespace kelm
