// Record types shared by every subsystem.
#pragma once

#include "text/text.h"

namespace kelm {

using StationRow = text::FixedText<80>;    // a station's last report, columns 1-80
using StationHeader = text::FixedText<50>;  // a station's monitor header memory
using ActivityText = text::FixedText<23>;   // per-station activity counts by hour

}  // namespace kelm
