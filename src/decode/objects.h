// Objects and items received: the packet is taken over by the object's own table entry.
// Called by: the dispatcher.
#pragma once

#include <string>

namespace kelm {

// Takes an object packet: CurStation and `call9` become the object's, the line is rewritten with
// the object name as source and `headerEnd` follows; `taken` is set when the packet was an object.
void ReceiveObject(std::string& line, int fromEnd, int& headerEnd, std::string& call9, bool& taken,
                   bool semicolonForm);

}  // namespace kelm
