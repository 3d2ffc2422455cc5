// Compressed positions before they are built: the report is left as it came.
#include "decode/compressed.h"

namespace kelm {

void DecodeCompressed(char, std::string&, int) {}

}  // namespace kelm
