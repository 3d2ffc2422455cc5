// The weather-alert county overlay on the map's place names. Called by: the map line pass.
#pragma once

namespace kelm {

// Marks the labels of map slot `slot` that name counties under a weather alert.
void MarkAlertCounties(int slot);

}  // namespace kelm
