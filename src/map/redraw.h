// The map page: the full redraw in its fixed order (choose and load the map, clamp the range, the
// line pass, place names, overlays, stations, legend, cursor, status line), the line pass that
// walks the map's polylines (drawn as braille dots), the place names and the
// label printer that other overlays use too.
// Entry points: RedrawMap, RedrawSameMap, RedrawBordersAndLabels, PltLines, PlotLabels, dolabels,
// ShowScaleLegend, ResetMapDisplays. Called by: start-up, the key dispatcher, menus, overlays.
#pragma once

#include <string_view>

namespace kelm {

// Loads the map list (start-up).
void LoadMapList();
// The full redraw: chooses the map for the view, then draws everything.
void RedrawMap();
// The full redraw with the map already chosen (after the map menu's "Alternate").
void RedrawSameMap();
// The map-list borders and the place names (drawn after the map lines, also by the "[" and "]" keys).
void RedrawBordersAndLabels();
// The line pass: clears the screen (unless NoClear), walks every polyline of the slot shown,
// stops at the first key (kept in KeyDuringRedraw and PendingKey), ends with the status line.
void PltLines();
// The place names of the slot shown that the range allows.
void PlotLabels();
// Prints `text` so that it ends just left of virtual point (x, y), `rowOffset` rows higher; a text
// starting "$" or "#" carries a symbol (table, code, colour) that is drawn at the point first.
void dolabels(float x, float y, std::string_view text, int rowOffset, int colour);
// The scale legend at the top left (and the altitude scale of the tilted view).
void ShowScaleLegend();
// The space bar's return to the plain map: filter, banner, borders, overlaps and plots off.
void ResetMapDisplays();

}  // namespace kelm
