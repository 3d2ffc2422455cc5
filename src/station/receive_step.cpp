// The loop's receive step (see receive_step.h).
#include "station/receive_step.h"

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/receive_commit.h"
#include "gateway/gateway.h"
#include "gps/nmea.h"
#include "serial/tnc_lines.h"

namespace kelm {

namespace {

RxLineTap gRxTap = nullptr;
FeedLineTap gFeedTap = nullptr;

}  // namespace

void HeardLine(std::string& line, HeardFrom from) {
  CleanReceivedLine(line);
  if (from == HeardFrom::Radio) {
    // On the satellite page with a GPS port mode set, a radio line goes to that display alone: the
    // view ring, tap, gateway and decoder never see it.
    if (G.set.GpsPortMode != 0 && OnSatellitePage()) {
      SatelliteDisplay(1, line);
      return;
    }
    KeepInViewRing(line);
    if (gRxTap) gRxTap(line);
  } else {
    KeepInViewRing(line);
    if (gFeedTap) gFeedTap(line);
  }
  GatewayLineHeard(line, from == HeardFrom::Network);  // the line as heard: the decoder rewrites it
  HandOnRxLine(line, from);
}

// There is one tap for each source, so a new one replaces the old, and null turns it off.
void SetRxLineTap(RxLineTap tap) { gRxTap = tap; }
void SetFeedLineTap(FeedLineTap tap) { gFeedTap = tap; }

}  // namespace kelm
