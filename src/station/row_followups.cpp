// What the station does with a row the station table has just stored: the printer log, the
// proximity alarm, the map symbol and auto-track, the positions-page line, the street files and
// the NMEA output of heard stations (the hand-off AfterRowCommitted of decode/handoffs.h).
#include <cctype>
#include <cmath>
#include <string>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/handoffs.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "gps/gps_output.h"
#include "gps/streets.h"
#include "map/hooking.h"
#include "map/redraw.h"
#include "map/symbols.h"
#include "map/view.h"
#include "pages/station_page.h"
#include "platform/platform.h"
#include "serial/serial_state.h"
#include "text/text.h"

namespace kelm {

void AfterRowCommitted(const CommittedRow& c) {
  auto& d = G.dec;
  const int cur = c.index;
  const StationRow& w = c.update;
  StationRow& row = d.StationLine[size_t(cur)];  // the stored row (its mark is the one it had)
  const RowPosition now{.lat = c.lat, .lon = c.lon};
  const char symbol = w.At(ColSymbol);

  // Printer log of new points: everything, weather, or objects, as PrinterLogMask chooses.
  if (c.newPoint) {
    if (row.At(ColMark) == 'A') G.dec.AlarmStation = cur;
    const int mask = G.set.PrinterLogMask;
    if ((mask & 64) || (symbol == '_' && (mask & 32)) || (c.before.At(ColKind) == '*' && (mask & 4)))
      platform::PrintLine(std::string(w.Trimmed()));
  }

  // Proximity alarm; the own station's report is the own position instead.
  if (cur != 0) {
    const float radius = d.RadarMiles / 70;
    if (d.RadarMiles > 0 && std::fabs(d.OwnLat - now.lat) < radius &&
        std::fabs(d.OwnLon - now.lon) < radius / std::cos(G.set.CenterLat / 57.296f)) {
      const char scope =
          d.AlarmScope.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(d.AlarmScope[0])));
      const bool qualifies = scope != 'R' || row.At(ColMark) == 'R';
      if (qualifies && (d.rx.NewStationFlag || scope == 'A')) {
        G.dec.AlarmStation = cur;
        row.Set(ColMark, 'A');
      }
    }
  } else {
    d.OwnLat = now.lat;
    d.OwnLon = now.lon;
  }

  // The new symbol is drawn from the report itself, put in the scratch row above the table.
  if (OnMapPage() && !G.scr.ScreenDozing) {
    if (row.At(ColMark) == 'T') {
      // The redraw still shows the station where it was; its new symbol follows from the scratch row.
      const StationRow stored = row;
      row = c.before;
      AutoTrack(now.lat, now.lon);
      row = stored;
    }
    d.StationLine[ScratchRow] = w;
    bool plotted = false;
    DrwUnit(true, ScratchRow, "", plotted);
  }

  if (OnPositionsPage()) PrintPositionsLine(cur);
  RefreshStationInfo(cur);
  RefreshStationPage(cur);  // the station's page, when it is the one shown
  // A row from the network feed is left to the periodic export (every AuxRefreshSecs): a busy feed
  // stores thousands of rows a second, and rewriting the files for each one kept the disk busy and
  // the station behind its feed.
  if (G.set.StreetOutputOn && !G.dec.rx.FromNetwork) {
    WriteStreetFiles();
    G.ser.AuxLastTime = Now();
  }
  if (G.set.OutGgaOn && G.set.OutNewGga && cur > 0) OutputOwnPosition(cur);
}

}  // namespace kelm
