// The hand-on of one received line: count it, decode it, and store the rows the decoder changed
// (the extra row, the deferred row when asked, the packet's own row). The live receive step and
// the batch decoder both run every line through here.
#pragma once

#include <string>

namespace kelm {

void HandOnRxLine(std::string& rxLine);

}  // namespace kelm
