// Game mode: the other side's moves heard on the air. Called by: the header parser.
#pragma once

#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// GameMoveHeard: see decode/handoffs.h.

}  // namespace kelm
