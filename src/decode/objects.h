// Objects and items received: the packet is taken over by the object's own table entry.
// Called by: the dispatcher.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// The owner tag of an object row: "<" + the last 4 characters of the sender's call + ">".
std::string OwnerTag(std::string_view senderCall9);

// Takes an object packet: CurStation and `call9` become the object's, the line is rewritten with
// the object name as source and `headerEnd` follows; `taken` is set when the packet was an object.
// An object named like the own station is not taken (the packet stays its sender's).
void ReceiveObject(std::string& line, int fromEnd, int& headerEnd, std::string& call9, bool& taken,
                   bool semicolonForm);

}  // namespace kelm
