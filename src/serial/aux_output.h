// Bytes written to the aux port (DGPS corrections for the GPS receiver). Called by: the decoder.
#pragma once

#include <string_view>

namespace kelm {

void AuxWrite(std::string_view bytes);

}  // namespace kelm
