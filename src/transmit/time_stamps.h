// The two time stamps the own packets and lines carry. Refreshed by RefreshTimeStamps()
// (scheduler.h) at every housekeeping tick and at start-up. Called by: the configuration file, the
// new-user setup, the own packets.
#pragma once

#include <string>

namespace kelm {

// The own report time «ddhhmmz» (UTC day, hour, minute, then "z").
std::string OwnTimeStamp();
// The local time stamp «ddhhmm » (local day, hour, minute, then a blank).
std::string TimeStampLocal();

}  // namespace kelm
