// The page noted and shown again (see page_again.h).
#include "station/page_again.h"

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "gateway/gateway.h"
#include "gps/nmea.h"
#include "map/redraw.h"
#include "map/view_state.h"
#include "messaging/message_commands.h"
#include "pages/lists.h"
#include "pages/page_state.h"
#include "pages/path_page.h"
#include "pages/station_page.h"
#include "pages/traffic.h"
#include "ui/prompts.h"

namespace kelm {

ShownPage NoteShownPage() {
  const int hooked = G.dec.HookedIndex;
  // The hook is noted only on the map, and only when the index lies within the table. Otherwise
  // the name stays empty and ShowPageAgain leaves the hook alone.
  const bool hookedOnMap = OnMapPage() && hooked >= 0 && hooked <= G.dec.StationTop;
  // The station is noted by the first nine characters of its row, not by index, so it is found
  // again even if its row has moved.
  return {G.scr.DisplayMode, G.pages.ListCursorY,
          hookedOnMap ? std::string(G.dec.StationLine[size_t(hooked)].Mid(1, 9)) : std::string()};
}

void ShowPageAgain(const ShownPage& page) {
  const std::string& m = page.mode;
  auto is = [&m](const char* mode) { return m == mode; };
  if (is("POS") || is("POH") || is("POD")) {
    // Three modes share one redraw, so the mode is set first to say which is meant.
    G.scr.DisplayMode = m;
    RedrawPositionsPageInPlace();
  } else if (is("LSL")) {
    RedrawStatusPageInPlace();
  } else if (is("ALL")) {
    ShowChronoPage(true);
  } else if (is("READ")) {
    ShowMessagePage();
  } else if (is("BLTN")) {
    ShowBulletinPage();
  } else if (is("TRAF")) {
    ShowTrafficLines();
  } else if (is("TLM")) {
    DrawTelemetryPage(true);
  } else if (is("GATE")) {
    DrawGatewayPage();
  } else if (is("SATS")) {
    DrawSatellitePage();
  } else if (is("STN") && ShownStation() >= 0) {
    ShowStationPage(ShownStation());
  } else {
    // The map, with the station that was hooked on it hooked again (the redraw keeps the hook on
    // the station nearest the cursor, which goes onto it).
    if (const int hooked = page.hooked.empty() ? -1 : FindStation(page.hooked); hooked >= 0) {
      G.dec.HookedIndex = hooked;
      const RowPosition p = RowLatLon(G.dec.StationLine[size_t(hooked)].View());
      // A position of 0, 0 counts as none, and the cursor then stays where it is.
      if (p.lat != 0 || p.lon != 0) {
        G.view.CursorLat = p.lat;
        G.view.CursorLon = p.lon;
      }
    }
    RedrawMap();
    // The map has no list cursor, so the closing steps are skipped.
    return;
  }
  // Restored after the drawing, so that whatever the page did to the list cursor is overridden.
  G.pages.ListCursorY = page.listCursorY;
  ShowListCursor();
}

}  // namespace kelm
