// The payload dispatcher: one received monitor line from clean-up to its decoder, the duplicate
// rule, status texts and the chronological list. Called by: the receive step.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Decodes one received line (the decoder's entry point).
void DoRcvPkt(std::string& rxLine);
// Refreshes a station's line on the current list page after its row changed (tag " Pos" etc.).
void RefreshListLine(int station, std::string_view tag);

}  // namespace kelm
