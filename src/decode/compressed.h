// Compressed position reports, rewritten in place into the plain normal form so the position step
// reads every report alike. Called by: the position step of the dispatcher.
#pragma once

#include <string>

namespace kelm {

// Rewrites the compressed report whose body (symbol table character, latitude, ...) starts at
// column `k` + 2 (k = HeaderEnd + 7) into the plain form; the altitude of a GGA report is also left
// in the packet record. False, and the line as it was, when the body is no compressed position: a
// symbol table character ("/", "\", an overlay letter, or "a" to "j" for the overlay digits),
// eight base-91 digits ("!" to "{") and a position on the globe. Text that merely follows a time
// stamp (a status "/111959zNEW SOFTWARE", say) fails here and is not made into a position.
bool DecodeCompressed(std::string& line, int k);

}  // namespace kelm
