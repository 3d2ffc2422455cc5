// The street-atlas export: the positions of the stations the station knows, written into small
// text files ("STREETS1.GPS", "STREETS2.GPS" ...; one per networked PC) that a street-map program
// reads, and the settings submenu that chooses what each line carries. Entry points:
// WriteStreetFiles, StreetExportLine, StreetsMenu. Called by: the main loop (the aux-device
// period), the station table (after a stored report), the V key, the CONTROLS menu (StreetsMenu).
#pragma once

#include <string>

namespace kelm {

// The temporary file every export file is written through, in the station directory.
inline constexpr const char* StreetTempFile = "temp.pos";
// The most export files written (the menu takes one digit).
constexpr int MaxNetworkedStations = 9;

// Writes every export file once, each whole through the temporary file renamed over the old one.
void WriteStreetFiles();
// The export line of station `index` without its line end; false when the station is not written
// (no position, or left out by the display selection).
bool StreetExportLine(int index, std::string& line);
// The street-atlas export settings.
void StreetsMenu();
// The settings menu's text: each item, with "-ON" after the switches that are on.
std::string StreetsMenuText();

}  // namespace kelm
