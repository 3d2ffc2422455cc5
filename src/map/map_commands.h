// The map-side commands the operator's keys reach: the MAPS menu and the map position dialogue
// (replotting every station and the symbol chart and chooser come from symbols.h and
// symbol_chart.h). Called by: the key dispatcher, the JUST menu.
#pragma once

#include <string>

#include "map/symbol_chart.h"
#include "map/symbols.h"

namespace kelm {

// What the key dispatcher runs after the MAPS menu.
enum class MapAction {
  Redraw,      // redraw the map
  Stations,    // replot the stations
  Labels,      // draw the place names
  Zoom,        // zoom with the key the menu hands back
  Nothing,     // nothing more
  Borders,     // redraw the borders and labels
  Alternate,   // draw the map under this one
  ViewSaved,   // a view was saved
  ReloadList,  // reload the map list, then redraw
};

// The MAPS menu; returns the action the caller runs (for Zoom, the zoom key in `keyOut`).
MapAction MapMenu(std::string& keyOut);
// The map position dialogue on the view centre and range; false when a question was cancelled with
// Esc (the view is as it was).
bool MapPositionDialog();

}  // namespace kelm
