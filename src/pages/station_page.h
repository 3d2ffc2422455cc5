// The page of one station or object ("STN"): everything the station knows about it on one screen:
// its symbol by name, position (with the distance and bearing from the own station) and the age of
// the report, course, speed and altitude, power-height-gain or range, weather, telemetry with its
// names and units, status, comment, when it was first and last heard, whether directly or through
// which digipeaters (or by the network feed), the path of its last packet, and its last packets as
// they were heard (safe to print: control characters shown as their stand-ins).
// The page follows the station by its call, wherever the table moves its row. Its last packets are
// shown whole (wrapped); those that do not fit are paged with PgDn and PgUp.
// Entry points: StationPageLines (the page's text, also for tests), OpenStationPage,
// ShowStationPage, ScrollStationPage, ShownStation, RefreshStationPage. Called by: the key
// dispatcher (Z), Find, the paging keys, the station table's follow-ups.
#pragma once

#include <string>
#include <vector>

namespace kelm {

struct StationPageText {
  std::vector<std::string> lines;  // at most the rows asked for, each at most 80 columns
  int labelled = 0;                // the first lines, whose first 12 columns are a label
  int packetsShown = 0, packetsKept = 0;  // of its last packets (from the first asked for)
};
// The page's lines for station `index` with its last packets from `firstPacket` (0 the newest).
StationPageText StationPageLines(int index, int rows, int firstPacket = 0);
// Opens the page of station `index` (of the table) at its newest packets.
void OpenStationPage(int index);
// Shows the page of station `index` again, at the packets it showed.
void ShowStationPage(int index);
// PgDn (+1) and PgUp (-1) on the page: its older or newer packets.
void ScrollStationPage(int direction);
// The station the page shows (its index in the table), -1 none or gone from the table.
int ShownStation();
// Draws the page again when it shows station `index` (its row or its packets changed).
void RefreshStationPage(int index);

}  // namespace kelm
