// State of the map view: the projection factors onto the virtual screen (640 x 200 units on 80 x 25
// text cells of 8 x 8 units; as many cells as the terminal shows, G.scr's geometry), the
// perspective tilt, the map cursor, the zoom bar and region hint,
// the redraw bookkeeping, the map-menu feature switches that the configuration does not keep, and
// the display filter the map shares with the list pages. Reached as `G.view`. The view centre and
// range themselves are settings (G.set.CenterLat, CenterLon, ViewRange; the configuration keeps
// them) and the label reference range is G.view.ReferenceRange.
// Owned by map/view (projection, zoom, cursor) and map/redraw; read by every subsystem that places
// something on the map.
#pragma once

#include <string>

#include "platform/screen.h"

namespace kelm {

struct ViewState {
  // ---- Projection
  float CosCenterLat = 1;      // cos(CenterLat / 57.296), refreshed whenever a map is chosen
  float MapScale = 0;          // 10000 / ViewRange, refreshed by every line pass; 0 before the first redraw
  float LonAspect = 1.3714f;   // 1.3714 x CosCenterLat, refreshed by every line pass
  float VScale = 4.0f / 7.0f;  // vertical layout factor; map Y values are stored multiplied by it
  // (The view centre on the virtual screen is G.scr.ScreenMidX, ScreenMidY: it follows the size.)
  float PerspTop = 100;        // perspective: y the far edge tends to, on a screen 200 units high
  float PerspNum = 20000;      // perspective: numerator of the depth term (700k x 350k / 4, k = 4/7)
  float PerspDen = 400;        // perspective: denominator base of the depth term (700k)
  bool PerspectiveOn = false;  // the tilted view is on (the Y key)
  float LastLineUnitsPerDegree = 600;  // units a degree of the slot the last line pass drew (zoom limit)

  // ---- The map cursor
  float CursorLat = 0,
        CursorLon = 0;  // cursor position, degrees (north and west positive); each redraw centres it
  float CursorX = 0, CursorY = 0;    // its screen position before the tilt, virtual units; -50 off screen
  int CursorRow = 0, CursorCol = 0;  // text cell where the "*" stands, 0 none
  platform::CellChar CursorUnder = ' ';  // the character the "*" covers there

  // ---- Zoom
  std::string ZoomMessage;      // region hint of the last zoom, printed by the redraw under range 128
  bool ZoomBarShown = false;    // the mouse zoom bar is on the screen
  float ZoomBarLat = 0;         // cursor remembered when the zoom bar was shown, degrees north
  float ZoomBarLon = 0;         // and west
  double LastClickTime = -1e9;  // epoch seconds of the last accepted mouse click
  int LastMouseX = -1;          // pointer position of the last mouse reading, virtual units (-1 none yet)
  int LastMouseY = -1;

  // ---- Redraw
  int NoClear = 0;              // 99 draw over the screen without clearing; 1 also skip the line pass
  float LastRedrawTime = 0;     // clock reading of the last full redraw, seconds since midnight
  float LabelRefRatio = 1;      // ViewRange / ReferenceRange, computed by PlotLabels
  std::string KeyDuringRedraw;  // the key that cut the last line pass short, "" none

  // ---- Feature switches of the map menu that the configuration does not keep
  bool ShowMapLines = true;     // A: walk the map's lines at all
  bool ShowCalls = true;        // C: station names beside their symbols
  bool DimMap = false;          // D: classes above 8 are drawn 8 lower
  bool BrightRailroads = true;  // *: railroads (class 8) drawn in class 7
  bool DotMode = false;         // every station symbol shown as "//"

  // ---- Display filter shared with the list pages (set by their display commands and JUST)
  std::string DisplayKey;       // "DoD", "DoW", "DoM", "DoN", "DoT", "spcl", "obj", a symbol, or "" none
  bool FilterBannerOn = false;  // the next map redraw shows the filter banner
  bool AllStationsOn = true;    // the JUST menu's all-stations switch: a filtered plot shows everyone
  float ReferenceRange = 8192;    // range labels are chosen for
  float HomeLat = 0, HomeLon = 0;  // home view the End key returns to: centre, degrees
  float HomeRange = 8192;          // and its range
};

}  // namespace kelm
