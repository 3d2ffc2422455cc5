// Compressed position reports, rewritten in place into the plain normal form so the position step
// reads every report alike. Called by: the position step of the dispatcher.
#pragma once

#include <string>

namespace kelm {

// Rewrites the compressed report whose symbol table character is `tableChar` and whose latitude
// starts after column `k` (HeaderEnd + 7) into the plain form.
void DecodeCompressed(char tableChar, std::string& line, int k);

}  // namespace kelm
