// Reports the operator enters by hand: a new object (the own power-height-gain and DF reports and
// fade points come from df.h). Called by: the INPUT menu, the F5 key.
#pragma once

#include <string>
#include <string_view>

#include "core/types.h"
#include "decode/df.h"  // EnterPhg, EnterDfReport, AddFadePoint

namespace kelm {

// Asks for a new object and adds it; true when one was added (it is then CurStation).
bool EnterObject();

}  // namespace kelm
