// State of the gateway between the radio and the network feed: the memories its rules read, its
// counts and the last packet it gated each way. Reached as G.gate; reset with the rest of the
// station (nothing of it is saved).
#pragma once

#include <array>
#include <string>
#include <unordered_map>

#include "gateway/gate_rules.h"

namespace kelm {

struct GatewayState {
  gate::RecentPackets Recent;    // packets of the last 30 s: heard on the radio, gated up, gated down
  gate::HeardStations Heard;     // stations heard directly on the radio
  gate::RateBound RadioBound;    // what went to the radio in the last five minutes
  std::unordered_map<std::string, double> PositionOwed;  // a gated message's sender -> until when its position goes down
  std::array<long, gate::UpRuleCount> Up{};      // lines seen for the feed, by the rule that decided
  std::array<long, gate::DownRuleCount> Down{};  // lines from the feed looked at for the radio, by rule
  std::string LastUp;    // the last line gated to the feed
  std::string LastDown;  // the last packet gated to the radio (as the TNC sends it)
  double LastSweep = 0;  // when the memories were last cleared of old entries, epoch seconds
};

}  // namespace kelm
