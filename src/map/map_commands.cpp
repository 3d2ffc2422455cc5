// The MAPS menu tree and the map position dialogue (see map_commands.h). Each branch either acts at
// once (a switch, a file read, an overlay printed over the map) or returns the action that the key
// dispatcher runs afterwards.
#include "map/map_commands.h"

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "map/cap_grid.h"
#include "map/map_files.h"
#include "map/map_menu.h"
#include "map/map_state.h"
#include "map/range_rings.h"
#include "map/redraw.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// Walks the operator through one-key questions and turns the answers into changes of the shared
// settings, view and map state. MapMenu is the root: it hands control to the features, config,
// plots and show menus, and the plots menu hands it on to the DF one. Whatever action the last
// menu picks comes back unchanged through its callers. State is written before the action is
// returned, so the drawing that follows finds it in place. MapPositionDialog stands outside the
// tree and edits the view centre and range directly.
constexpr float MaxOffsetYards = 2000;  // the largest map offset the configuration keeps

// Clears the screen for a file listing, lists `pattern` from row `firstRow` and waits for a key.
void ListAndWait(std::string_view title, std::string_view pattern, int firstRow) {
  // The listing wipes the map, so both callers return Redraw afterwards.
  ClearScreen();
  platform::ScreenModel& scr = platform::Screen();
  if (!title.empty()) scr.PrintAt(1, 2, title);
  int row = firstRow, col = 2;
  for (const std::string& f : platform::ListFiles(pattern)) {
    // The last row used is ScreenRows - 2. A full column restarts at `firstRow`, 20 places to the
    // right: columns 2, 22, 42 and 62. The next would be 82, so the loop stops there and the
    // remaining files are not shown.
    if (row > G.scr.ScreenRows - 2) {
      row = firstRow;
      col += 20;
      if (col > 62) break;
    }
    scr.PrintAt(row++, col, f);
  }
  // The answer is thrown away; the question only holds the listing on the screen.
  std::string key;
  AskKey(key, "H");
}

// FEATURES: the map-feature switches.
MapAction FeaturesMenu() {
  Settings& s = G.set;
  ViewState& v = G.view;
  std::string key;
  AskKey(key, "FEATURES: All, Brdrs, Calls, Dim, Headings, Labels, Roads, *RR, Water");
  switch (AnswerLetter(key)) {
    case 'A':
      // The switch is not symmetrical. Turning it on also brings back borders, headings, calls and
      // label colour 1 and ends dimming; turning it off clears only water and roads besides the
      // switch itself.
      Toggle(v.ShowMapLines);
      if (v.ShowMapLines) {
        s.WaterOn = s.RoadsOn = s.BordersOn = s.HeadingsOn = true;
        v.ShowCalls = true;
        s.LabelColor = 1;
        v.DimMap = false;
      } else {
        s.WaterOn = s.RoadsOn = false;
      }
      return MapAction::Redraw;
    case 'B':
      Toggle(s.BordersOn);
      return MapAction::Redraw;
    case 'C': {
      // Taken before the chooser runs, so that names going from shown to hidden can be told from
      // names that were already hidden.
      const bool before = v.ShowCalls;
      if (!ChooseLabelFormat()) return MapAction::Nothing;
      // Names switched off must leave the screen; replotting the stations alone would keep them.
      return before && !v.ShowCalls ? MapAction::Redraw : MapAction::Stations;
    }
    case 'D':
      Toggle(v.DimMap);
      return MapAction::Redraw;
    case 'H':
      Toggle(s.HeadingsOn);
      return MapAction::Stations;
    case 'L': {
      float colour = float(s.LabelColor);
      if (!AskNumber("Enter Color (0-7)", colour)) return MapAction::Nothing;
      const int before = s.LabelColor;
      // The fraction is dropped before the limits apply: 7.9 gives 7, 12 gives 7 and -3 gives 0.
      s.LabelColor = std::clamp(int(colour), 0, 7);
      // Place names switched off must leave the screen: that takes a redraw, not a label pass.
      return s.LabelColor == 0 && before != 0 ? MapAction::Redraw : MapAction::Labels;
    }
    case 'R':
      Toggle(s.RoadsOn);
      return MapAction::Redraw;
    case '*':
      Toggle(v.BrightRailroads);
      return MapAction::Redraw;
    case 'W':
      Toggle(s.WaterOn);
      return MapAction::Redraw;
    default:
      return MapAction::Nothing;
  }
}

// MAP-CONFIG: colours, the map list, listings, the map offset and the saved views.
MapAction ConfigMenu() {
  Settings& s = G.set;
  std::string key;
  AskKey(key, "MAP-CONFIG: Background, ChangeMplist, Distros, ListMplists, OffsetDatum, Save");
  switch (AnswerLetter(key)) {
    case 'B': {
      float back = float(s.MapBackColor), fore = float(s.MapForeColor);
      // Both answers are held in locals until the second question is done, so Esc at either one
      // leaves both colours as they were.
      if (!AskNumber("BACKground Color", back) || !AskNumber("Forground", fore)) return MapAction::Nothing;
      s.MapBackColor = std::clamp(int(back), 0, 15);
      s.MapForeColor = std::clamp(int(fore), 0, 15);
      return MapAction::Redraw;
    }
    case 'C': {
      std::string answer;
      float unused = 0;
      if (!AskLine(answer, unused,
                   "Using MAPLIST." + s.MapListExt + ".  Enter another (USA,EAS,WES,MID,CEN,SE,NW,etc)"))
        return MapAction::Nothing;
      answer = text::Trim(answer);
      // LoadMapList appends this extension to the list's file name, so "usa" is kept as "USA". An
      // empty answer or one longer than three characters keeps the present extension, and the list
      // is still reloaded.
      if (!answer.empty() && answer.size() <= 3) s.MapListExt = text::UCase(answer);
      return MapAction::ReloadList;
    }
    case 'D':
      ListAndWait("MAP DISTRO's LOADED:", "MAPS\\*.TXT", 5);
      return MapAction::Redraw;
    case 'L':
      ListAndWait("", "MAPLISTS\\*.*", 1);
      return MapAction::Redraw;
    case 'O': {
      float y = s.MapOffsetY, x = s.MapOffsetX;
      if (!AskNumber("Offset map UP or DOWN(-). Enter offset in yards(" + text::NumText(s.MapOffsetY) + ")", y) ||
          !AskNumber("Offset map LEFT or RIGHT(-). Enter offset in yards(" + text::NumText(s.MapOffsetX) + ")", x))
        return MapAction::Nothing;
      s.MapOffsetY = y;
      s.MapOffsetX = x;
      // Limited only after both questions were answered: 2500 yards is kept as 2000, and -2500 as
      // -2000.
      s.MapOffsetY = std::clamp(s.MapOffsetY, -MaxOffsetYards, MaxOffsetYards);
      s.MapOffsetX = std::clamp(s.MapOffsetX, -MaxOffsetYards, MaxOffsetYards);
      return MapAction::Redraw;
    }
    case 'S': {
      float slot = 0;
      if (!AskNumber("(USA is in 1).  SAVE CURRENT MAP IN  3, 5, 7, or 9", slot)) return MapAction::Nothing;
      const int k = int(slot);
      // Comparing with the truncated value refuses fractions: 3.5 becomes 3, which differs from
      // 3.5, so nothing is stored. View 1 is refused too; UseMapList fills it with the default
      // view of each list it takes up.
      if (slot == float(k) && (k == 3 || k == 5 || k == 7 || k == 9)) {
        s.MapPresetLat[size_t(k)] = s.CenterLat;
        s.MapPresetLon[size_t(k)] = s.CenterLon;
        s.MapPresetRange[size_t(k)] = s.ViewRange;
      }
      return MapAction::ViewSaved;
    }
    default:
      return MapAction::Nothing;
  }
}

// SHOW: the map under this one, the call-sign overlay, the map-list overlaps.
MapAction ShowMenu() {
  std::string key;
  AskKey(key, "SHOW:  Alternate(Map under this one), Callsigns, MapOverlaps");
  switch (AnswerLetter(key)) {
    case 'A':
      G.view.FilterBannerOn = true;
      G.view.NoClear = 99;
      return MapAction::Alternate;
    case 'C':
      ShowDxCalls();
      return MapAction::Nothing;
    case 'M':
      G.map.BordersMode = true;
      // Borders in the plots menu sets the same two flags but clears this one, so each branch must
      // set both or the other's choice would linger.
      G.map.OverlapsMode = true;
      return MapAction::Borders;
    default:
      return MapAction::Nothing;
  }
}

// DF PLOTS: heard and not-heard plots are asked of the next redraw.
MapAction DfPlotsMenu() {
  std::string key;
  AskKey(key, "DF PLOTS:  Fadeplot, Omni, Heard, Notheard");
  switch (AnswerLetter(key)) {
    case 'H':
    case 'N':
      // The letter itself is the request, in the same field the plots menu sets to 'P', so a new
      // request replaces an earlier one.
      G.map.PlotRequest = AnswerLetter(key);
      G.view.NoClear = 1;
      return MapAction::Redraw;
    default:
      return MapAction::Nothing;  // the fade plot and the omni plot are lines only
  }
}

// PLOTS: borders, the grid overlays, DF and power-height-gain plots, range rings.
MapAction PlotsMenu() {
  std::string key;
  AskKey(key, "PLOTS:  Borders, CAPgrids, DF>, Grid-sq, cFormat, PwrHtGn, RngRngs, Traffic");
  switch (AnswerLetter(key)) {
    case 'B':
      G.map.BordersMode = true;
      G.map.OverlapsMode = false;
      // A view range of 64 gives a reference of 32. While BordersMode is on, EnsureMapLoaded does
      // not put the full view range back when the map slot changes.
      G.view.ReferenceRange = G.set.ViewRange / 2;
      return MapAction::Borders;
    case 'C': {
      std::string mode;
      AskKey(mode, "Automatic, Enable, Disable");
      // The position in "AED" less one is the stored mode: A gives 0, E gives 1, D gives 2. Mode 2
      // draws no overlay here and asks for a redraw instead.
      const int at = text::InStr("AED", mode);
      if (mode.size() != 1 || at == 0) return MapAction::Nothing;
      G.set.CapGridMode = at - 1;
      if (G.set.CapGridMode == 2) return MapAction::Redraw;
      CapGridOverlay(64);
      return MapAction::Nothing;
    }
    case 'D':
      return DfPlotsMenu();
    case 'G':
      GridSquareOverlay();
      return MapAction::Nothing;
    case 'F':
      platform::Screen().PrintAt(4, 2, GridLocator(G.view.CursorLat, G.view.CursorLon));
      return MapAction::Nothing;
    case 'P':
      G.map.PlotRequest = 'P';
      G.view.NoClear = 1;
      return MapAction::Redraw;
    case 'R':
      RangeBearing(1);
      return MapAction::Nothing;
    default:
      return MapAction::Nothing;  // the traffic plot draws lines only
  }
}

}  // namespace

MapAction MapMenu(std::string& keyOut) {
  keyOut.clear();
  // EnsureMapLoaded uses -1 for no slot, so an index outside the table falls back to slot 0 before
  // it is used.
  const int slot = G.map.CurrentSlot >= 0 && G.map.CurrentSlot < MapSlotCount ? G.map.CurrentSlot : 0;
  ShowStatus(G.map.Slots[size_t(slot)].FileName);
  std::string key;
  AskKey(key, "MAPS:  Config>, Features>, Lock, Mrkrs, Overlays>, Plots>, Show>, Up/Dn/Home");
  switch (AnswerLetter(key)) {
    case 'D':
      // The zoom letters are handed back as the extended keys they stand for. `keyOut` is filled
      // only in these three branches and is empty otherwise.
      keyOut = platform::ExtKey(platform::scan::PgDn);
      return MapAction::Zoom;
    case 'U':
      keyOut = platform::ExtKey(platform::scan::PgUp);
      return MapAction::Zoom;
    case 'H':
      keyOut = platform::ExtKey(platform::scan::Home);
      return MapAction::Zoom;
    case 'F':
      return FeaturesMenu();
    case 'L':
      // While a slot is locked, ChooseMap returns before picking a map, so BestMap stays as it is.
      ToggleMapLock();
      return MapAction::Nothing;
    case 'C':
      return ConfigMenu();
    case 'M':
      MileMarkers();
      return MapAction::Nothing;
    case 'O':
      LoadOverlay();
      return MapAction::Nothing;
    case 'P':
      return PlotsMenu();
    case 'S':
      return ShowMenu();
    default:
      return MapAction::Nothing;
  }
}

bool MapPositionDialog() {
  Settings& s = G.set;
  float lat = s.CenterLat, lon = s.CenterLon, range = s.ViewRange;
  if (!AskNumber("Enter map centre latitude, degrees north [" + text::NumText(s.CenterLat) + "]", lat) ||
      !AskNumber("Enter map centre longitude, degrees west [" + text::NumText(s.CenterLon) + "]", lon) ||
      !AskNumber("Enter map range [" + text::NumText(s.ViewRange) + "]", range))
    return false;  // Esc: the view as it was
  s.CenterLat = lat;
  s.CenterLon = lon;
  s.CenterLat = std::clamp(s.CenterLat, -90.0f, 90.0f);
  if (!(s.CenterLon >= -180 && s.CenterLon <= 180)) s.CenterLon = std::fmod(s.CenterLon, 360.0f);
  // A range that is zero, negative or not finite keeps the present one; ListDefaultRange would
  // turn it into 8192. Others go down to a power of two between 1/32 and 8192, so 100 becomes 64.
  if (range > 0 && std::isfinite(range)) {
    s.ViewRange = map::ListDefaultRange(range);
    G.view.ReferenceRange = s.ViewRange;
  }
  // Copied after the limits were applied, so the cursor lands on the corrected centre: a latitude
  // of 95 puts both at 90.
  G.view.CursorLat = s.CenterLat;
  G.view.CursorLon = s.CenterLon;
  return true;
}

}  // namespace kelm
