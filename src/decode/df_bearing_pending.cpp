// DF bearings before they are built: ignored.
#include "decode/df_bearing.h"

namespace kelm {

void ReadDfTncLine(std::string_view) {}
void ExpireBeamHeading() {}

}  // namespace kelm
