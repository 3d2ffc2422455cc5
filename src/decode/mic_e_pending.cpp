// Mic-E before it is built: the packet is left as it came.
#include "decode/mic_e.h"

namespace kelm {

void DecodeMicE(std::string_view, std::string&, int, std::string&, std::string&) {}

}  // namespace kelm
