// The map-side commands the operator's keys reach: the MAPS menu and the map position dialogue
// (replotting every station and the symbol chart and chooser come from symbols.h and
// symbol_chart.h). Called by: the key dispatcher, the JUST menu.
#pragma once

#include <string>

#include "map/symbol_chart.h"
#include "map/symbols.h"

namespace kelm {

// The MAPS menu; returns the action the caller runs (1 redraw, 2 replot stations, 3 place names,
// 4 zoom with `keyOut`, 5 nothing, 6 borders and labels, 7 the map under this one, 8 a view was
// saved, 9 reload the map list).
int MapMenu(std::string& keyOut);
// The map position dialogue on the view centre and range; false when a question was cancelled with
// Esc (the view is as it was).
bool MapPositionDialog();

}  // namespace kelm
