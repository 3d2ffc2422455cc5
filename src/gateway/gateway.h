// The station as a gateway between the radio and the network feed. With a verified login, what the
// radio hears goes up to the feed marked as heard by this gateway (GateToFeedOn), and messages from
// the feed to stations heard directly on the radio go down as third-party packets, with the next
// position of their sender, within a rate bound (GateToRadioOn, with a TNC that transmits). The
// rules themselves are gate_rules.h; here they meet the feed, the TNC and the screen. The receive
// path hands every line to GatewayLineHeard (declared in decode/handoffs.h) before decoding it.
// Entry points: GatewayLineHeard, DrawGatewayPage (Alt-G, and SETUP, Net, Gateway, Counts).
// Called by: the receive path, the key dispatcher, the SETUP menu.
#pragma once

#include "decode/handoffs.h"

namespace kelm {

// The gateway page ("GATE"): the settings, the counts of each rule both ways, the packets dropped
// by the rate bound, and the last packet gated each way.
void DrawGatewayPage();

}  // namespace kelm
