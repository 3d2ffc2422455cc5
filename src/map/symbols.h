// Station symbols on the map: every station and object of the station table as its symbol
// character at the cell of its position, with its name (or its weather, speed and altitude) just
// right of it; moving stations where dead reckoning puts them now, with a course vector, and the
// tracks of the track memory, both as braille dots under the text.
// Entry points: DrwUnit (one station; the station table draws a new report from the scratch row),
// PlotAllStations (the map redraw), Drawsymbol and indocalls (also the label printer and the
// display-filter banner), PlotTrackMemory, ChooseLabelFormat (the features menu "Calls" and the
// WX menu), ReportAgeHours.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Values of G.set.LabelFormat: what is written beside a station's symbol.
constexpr int LabelCallsigns = 0, LabelWinds = 1, LabelSpdAlt = 3, LabelBaro = 8, LabelTemps = 9;
// Reports older than this count as this old (dead reckoning, fading, the JUST view's name limit).
constexpr float MaxReportAgeHours = 24;

// Prints the code character (the last character) of `symbol` at the text cell of virtual point
// (x, y) when that cell is on the screen. The colour has no effect on the text screen.
void Drawsymbol(std::string_view symbol, float x, float y, int colour);
// Prints a station's name `label` beside its symbol drawn at (x, y): three columns to the right,
// one row lower for symbols of the alternate table or an overlay, cut before column 78; `age` is
// the report age in hours, `mark` the station's mark (column 10).
void indocalls(float x, float y, std::string_view symbol, float age, char mark, std::string_view label);
// Plots station `index` (0..the scratch row): symbol, name, course vector. `plotted` is set when the
// station lay in the window (or is an area object), whether or not anything could be printed.
// `forced` draws even an unchanged report (every call draws on the text screen). A non-empty
// `filter` is a display-filter key that unmarked stations must match.
void DrwUnit(bool forced, int index, std::string_view filter, bool& plotted);
// Plots the tracks of the track memory, then every station from the own (0) to the last in use,
// in index order, through the map's display filter.
void PlotAllStations();
// Draws the track memory as lines through each station's successive positions (braille dots; only
// while map lines are drawn and the course vectors are on).
void PlotTrackMemory();
// Age in hours of a report time stamp «ddhhmmz» (UTC), «ddhhmm/» (local) or «hhmmssh» (UTC) against
// the clock: a day of a later date is taken from the previous month; 0 for a stamp that is no time
// or lies ahead, at most MaxReportAgeHours.
float ReportAgeHours(std::string_view stamp);
// Asks "CALLSIGN FORMATS:  Callsigns, Baro, Temps, Winds, Spd/alt, None" and sets LabelFormat and
// ShowCalls ("None" switches the names off, every other choice on). True when a choice was made.
bool ChooseLabelFormat();

}  // namespace kelm
