// The page of one station or object ("STN"): everything the station knows about it on one screen:
// its symbol by name, position (with the distance and bearing from the own station) and the age of
// the report, course, speed and altitude, power-height-gain or range, weather, telemetry with its
// names and units, status, comment, when it was first and last heard, whether directly or through
// which digipeaters (or by the network feed), the path of its last packet, and its last packets as
// they were heard (safe to print: control characters shown as their stand-ins).
// Entry points: StationPageLines (the page's text, also for tests), ShowStationPage,
// RefreshStationPage. Called by: the key dispatcher (Z), the station table's follow-ups.
#pragma once

#include <string>
#include <vector>

namespace kelm {

// The page's lines for station `index`, at most `rows` of them, each at most 80 columns.
std::vector<std::string> StationPageLines(int index, int rows);
// Shows the page of station `index` (of the table) on the screen.
void ShowStationPage(int index);
// Draws the page again when it shows station `index` (its row or its packets changed).
void RefreshStationPage(int index);

}  // namespace kelm
