// The station as a gateway between the radio and the network feed. With a verified login, what the
// radio hears goes up to the feed marked as heard by this gateway (GateToFeedOn), and messages from
// the feed to stations heard directly on the radio go down as third-party packets, with the next
// position of their sender, within a rate bound (GateToRadioOn, with a TNC that transmits). The
// rules themselves are gate_rules.h; here they meet the feed, the TNC and the screen.
// Entry points: GatewayLineHeard, DrawGatewayPage (Alt-G, and SETUP, Net, Gateway, Counts).
// Called by: the loop's receive step, the key dispatcher, the SETUP menu.
#pragma once

#include <string_view>

namespace kelm {

// A received line as it came (cleaned, before the decoder reads it and rewrites it): heard on the
// radio, or from the network feed when `fromNetwork`. Passes what the radio hears up to the feed
// and messages from the feed down to the radio, by the gateway's rules and settings.
void GatewayLineHeard(std::string_view line, bool fromNetwork);

// The gateway page ("GATE"): the settings, the counts of each rule both ways, the packets dropped
// by the rate bound, and the last packet gated each way.
void DrawGatewayPage();

}  // namespace kelm
