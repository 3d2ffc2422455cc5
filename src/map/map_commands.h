// The map-side commands the operator's keys reach: the MAPS menu, replotting every station, the
// symbol chart and chooser, the map position dialogue. Called by: the key dispatcher, the JUST menu.
#pragma once

#include <string>

namespace kelm {

// The MAPS menu; returns the action the caller runs (1 redraw, 2 replot stations, 3 place names,
// 4 zoom with `keyOut`, 5 nothing, 6 borders and labels, 7 the map under this one, 8 a view was
// saved, 9 reload the map list).
int MapMenu(std::string& keyOut);
// Plots every station, the own one first, with no filter.
void PlotAllStations();
void ShowSymbolChart();
// Lets the operator pick a symbol (table and code); false when none was picked.
bool ChooseSymbol(std::string& symbol);
// The map position dialogue on the view centre and range.
void MapPositionDialog();

}  // namespace kelm
