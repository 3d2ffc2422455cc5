// The two time stamps the own packets and lines carry, refreshed at every housekeeping tick and at
// start-up (RefreshTimeStamps) and read by everything that writes a time into a packet, a row or a
// line: the own packets, the configuration file, the new-user setup, the message and traffic lines,
// the NMEA times, the TNC's beacon text.
#pragma once

#include <string>

namespace kelm {

// The own report time «ddhhmmz» (UTC day, hour, minute, then "z").
std::string OwnTimeStamp();
// The local time stamp «ddhhmm » (local day, hour, minute, then a blank).
std::string TimeStampLocal();
// Reads the clock into both stamps.
void RefreshTimeStamps();

}  // namespace kelm
