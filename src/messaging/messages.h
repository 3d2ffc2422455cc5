// Message reception: messages to this station, its other SSIDs and its message groups are stored on
// the message page, acknowledged (at once, and again after each duplicate through the delayed
// acknowledgement of the housekeeping tick) or rejected when the page is full; acknowledgements of
// the own lines are matched; traffic between other stations goes to the traffic ring.
// Called by: the dispatcher (ReceiveMessage), the station table (ClearMessages), the K and T keys,
// the outgoing side (TrafficHeard for own NWS lines).
#pragma once

#include <string>
#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// ReceiveMessage: see decode/handoffs.h.
// Marks the first unacknowledged outgoing line to `sender` with the message number `number`
// acknowledged and makes the next line to that station due at once.
void AckReceived(std::string_view sender, std::string_view number);
// Files a message between other stations in the traffic ring (nothing when the history is not
// kept: DecodeState::KeepHistory).
void TrafficHeard(std::string_view line, int colonPos, std::string_view sender, std::string_view addressee);
// The number of the newest message heard from `call9` to the own call, "" none (what the reply
// form of an own message to that station acknowledges).
std::string LastNumberFrom(std::string_view call9);
// Removes incoming line 1 (the K command and the automatic form).
void RemoveOldestIncoming();
// ClearMessages: see decode/handoffs.h.

}  // namespace kelm
