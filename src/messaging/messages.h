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
// Stores `storeLine` on the message page or counts it as a duplicate; `ackOut` gets ":ack" (or
// ":rej" when the page is full) + the message number of `monitorLine`.
void StoreIncoming(std::string_view monitorLine, const std::string& storeLine, std::string& ackOut,
                   std::string_view sender);
// Marks the first unacknowledged outgoing line to `sender` whose text ends in `number` acknowledged
// and makes the next line to that station due at once.
void AckReceived(std::string_view sender, std::string_view number);
// Files a message between other stations in the traffic ring.
void TrafficHeard(std::string_view line, int colonPos, std::string_view sender, std::string_view addressee);
// Removes incoming line 1 (the K command and the automatic form).
void RemoveOldestIncoming();
// ClearMessages: see decode/handoffs.h.

// The message number of a received payload: the text after a "{" in its last six characters.
std::string ReceivedMessageNumber(std::string_view line);

}  // namespace kelm
