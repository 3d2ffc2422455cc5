// State of the list pages: each list's top index, the list cursor, which entry each screen row of
// the page on screen shows, the N key's weather-station walk, the Find text and the reminder time
// of the key loop. Reached as `G.pages`. Owned by pages/ (list pages, traffic and view pages, list
// commands) and the key dispatcher.
#pragma once

#include <array>
#include <string>

#include "platform/screen.h"

namespace kelm {

struct PageState {
  int PosListTop = 0;        // first line (in the list's order) of the positions page shown
  bool PosSortByDistance = false;  // the positions list is sorted by distance from the own station
  std::string StationShown;  // the Call9 of the station the station page shows ("" none)
  int StationPacketsFrom = 0;  // the first of its last packets the page shows (0 the newest)
  int StatusListTop = 0;     // first entry of the latest-status page shown
  int HeardListTop = 0;      // first station index of the heard-per-hour page shown
  int JustListTop = 0;       // station the next JUST page starts with
  int ChronoListTop = 0;     // first entry of the chronological page shown
  float ListCursorY = 36;    // list cursor, virtual y units (line = int(y / CellHeight) + 1)
  float ListCursorStep = 0;  // the step Up or Down last moved it by, virtual units
  std::array<int, platform::MaxScreenRows + 1> RowEntry = [] {
    std::array<int, platform::MaxScreenRows + 1> a{};
    a.fill(-1);
    return a;
  }();                             // per screen row: station (or status entry) listed there, -1 none
  bool RowsAreStatus = false;      // RowEntry holds status entries (latest-status page), else stations
  int LastWxShown = 0;             // station the N key showed last, 0 none
  std::string FindText;            // the last Find search text
  float LastReminderTime = -100;   // when the bulletin / net-minimised reminder was last given
  std::string OutputTarget = "O";  // JUST page output: "O" none, "LPT1" printer, or a file name
};

}  // namespace kelm
