// METAR and TAF import: aviation weather reports from a text file applied to the weather stations
// of a position list (station lines named by the 3-letter identifier, symbol code "W").
// Entry points: ImportMetar (WX menu, GetMETAR), ApplyWeatherReport (one report line).
#pragma once

#include <string>

namespace kelm {

// Asks for the file (METAR.TXT by default), applies every report in it and shows the summary.
void ImportMetar();
// Applies one line of such a file, searching the station lines from `startIndex`: the station's
// line gets the report time and weather, its latest-status line the rest of the report. Returns
// the offset of the identifier (8 for METAR and SPECI, 6 for TAF) when a station took the report,
// 0 when the line is no report or names no station.
int ApplyWeatherReport(std::string line, int startIndex);

}  // namespace kelm
