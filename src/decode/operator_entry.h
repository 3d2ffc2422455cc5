// Reports the operator enters by hand: a new object, the own power-height-gain and DF reports, a
// fade point. Called by: the INPUT menu, the F5 key.
#pragma once

#include <string>
#include <string_view>

#include "core/types.h"

namespace kelm {

constexpr int PhgMode = 0, DfsMode = 1;  // what EnterPhg writes

// Asks for a new object and adds it; true when one was added (it is then CurStation).
bool EnterObject();
// Asks power, height and gain and writes the extension into `row` (the own line).
void EnterPhg(int mode, StationRow& row);
// Asks a DF report for the own station and writes it into `row`.
void EnterDfReport(StationRow& row);
// A fade point at `positionText`: `row` becomes the new station's row, "" when none was made.
void AddFadePoint(std::string_view positionText, std::string& row);

}  // namespace kelm
