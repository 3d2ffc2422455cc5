// New traffic read aloud in Morse. Called by: the dispatcher and message reception.
#pragma once

#include "decode/handoffs.h"

namespace kelm {

// ReadNewestAloud: see decode/handoffs.h.

}  // namespace kelm
