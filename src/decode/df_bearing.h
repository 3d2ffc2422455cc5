// Direction-finding bearings that reach the station outside the aux-port reader: the bearing lines
// of a DF unit on the TNC port, and the expiry of an entered beam heading.
// Called by: the dispatcher (TNC-port lines), the hourly activity shift.
#pragma once

#include <string_view>

namespace kelm {

// A bearing line of a DF unit on the TNC port (shorter than 12 characters, "%" among the first 2).
void ReadDfTncLine(std::string_view line);
// Cancels a beam heading older than two hours.
void ExpireBeamHeading();

}  // namespace kelm
