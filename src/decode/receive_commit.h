// The hand-on of one received line: count it, decode it, and store the rows the decoder changed
// (the extra row, the deferred row when asked, the packet's own row). The live receive step and
// the batch decoder both run every line through here.
#pragma once

#include <string>

#include "serial/handoffs.h"

namespace kelm {

// HeardFrom (where a received line came from): see serial/handoffs.h.

// Clears the per-line results (commit flags, pending status, new-station flag, PacketTag "Hrd:"),
// counts the line, decodes it with DoRcvPkt and commits its rows. Leaves G.dec.rx.LineStation at the
// station the line was stored under (-1 none).
void HandOnRxLine(std::string& rxLine, HeardFrom source = HeardFrom::Radio);

// The clean-up every received line gets before it is handed on, from the TNC port as from a log:
// leading control characters go (code 2 stays), and line feeds go wherever they stand.
void CleanReceivedLine(std::string& line);

}  // namespace kelm
