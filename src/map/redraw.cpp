// The map page (see redraw.h): the redraw in the station's fixed order, the line pass, the place
// names and the label printer.
//
// The line pass computes every visible polyline's screen points, as a pixel display would draw
// them; here they go to the screen model's braille dot layer (rows 2 to ScreenRows - 3, so the
// header and the status rows stay clear). The points are placed
// relative to the slot's origin without the projection's far-off sentinel, so a map whose origin
// lies far outside the view still draws where it is.
#include "map/redraw.h"

#include <algorithm>
#include <cmath>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "map/cap_grid.h"
#include "map/hooking.h"
#include "map/map_files.h"
#include "map/map_lines.h"
#include "map/map_menu.h"
#include "map/map_state.h"
#include "map/map_text.h"
#include "map/range_rings.h"
#include "map/symbols.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"
#include "ui/while_asked.h"
#include "weather/wx_alerts.h"

namespace kelm {

namespace {

constexpr int KeyPollPoints = 64;
constexpr int PlaceGroupBase = 10000;  // text groups of the place names: this + the label's number  // the line pass looks at the keyboard once per this many points

ViewState& V() {
  return G.view;
}
// The slot the redraw shows: the current one (slot 0 while none is current).
MapSlot& ShownSlot() {
  const int s = G.map.CurrentSlot;
  return G.map.Slots[size_t(s >= 0 && s < MapSlotCount ? s : 0)];
}

// False for the feature classes the feature switches hide: roads, water, borders.
bool ClassVisible(int featureClass) {
  const Settings& s = G.set;
  if ((featureClass == 4 || featureClass == 7 || featureClass == 12) && !s.RoadsOn) return false;
  if (featureClass == 3 && !s.WaterOn) return false;
  if (featureClass == 6 && !s.BordersOn) return false;
  return true;
}

// A number right-aligned in `width` characters with commas between the thousands.
std::string ThousandsField(double value, int width) {
  std::string digits = std::to_string(std::llround(value));
  std::string out;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  if (negative) out = "-" + out;
  return text::PadLeft(out, width);
}

// Redraw steps 11 to 14: legend, cursor on the centre, mouse pointer, zoom message.
void FinishRedraw() {
  ShowScaleLegend();
  V().CursorLat = G.set.CenterLat;
  V().CursorLon = G.set.CenterLon;
  ShowCursor();
  platform::Platform().SetMousePosition(int(G.scr.ScreenMidX), int(G.scr.ScreenMidY));
  if (G.set.ViewRange < 128 && !V().ZoomMessage.empty())
    platform::Screen().PrintAt(G.scr.ScreenRows - 1, 2, V().ZoomMessage);
}

// The full redraw; `choose` picks the map for the view first.
void Redraw(bool choose) {
  G.scr.DisplayMode = " MP";
  G.scr.RedrawPending = false;
  V().LastRedrawTime = Now();
  if (G.set.JustWxAlways) {
    V().DisplayKey = "DoW";
    V().FilterBannerOn = false;
  }
  if (choose) ChooseMap();
  EnsureMapLoaded();
  ClampRange();
  PltLines();
  BeginMapText();
  if (V().PerspectiveOn)
    FinishRedraw();  // the tilted view shows no borders and no place names
  else
    RedrawBordersAndLabels();
  if (G.set.CapGridMode != 2) {
    const int best = G.map.BestMap >= 0 && G.map.BestMap <= MaxMaps ? G.map.BestMap : 1;
    CapGridOverlay(G.map.MapListEntries[size_t(best)].Range);
  }
  if (G.map.PlotRequest != 0) RunRequestedPlot();
  if (V().KeyDuringRedraw.empty()) PlotAllStations();
  if (!V().ShowMapLines) RangeBearing(1);
  FlushMapText();
  if (G.dec.HookedIndex >= 0) HookNearestStation();
  if (G.dec.OwnPositionUnset) ShowFirstRunHints();
  if (!V().DisplayKey.empty() && V().FilterBannerOn) ShowFilterBanner(V().DisplayKey);
  FinishRedraw();
}

}  // namespace

void RedrawMap() {
  Redraw(true);
}

void RedrawSameMap() {
  Redraw(false);
}

void RedrawBordersAndLabels() {
  const MapState& m = G.map;
  const int count = std::min(m.MapListCount, MaxMaps);
  for (int pass = 0; pass < 2; ++pass) {
    const bool highlighted = pass == 0;
    if (highlighted && !m.OverlapsMode) continue;
    for (int i = 1; i <= count; ++i) {
      const MapListEntry& e = m.MapListEntries[size_t(i)];
      MapBrdrs(e.Lon, e.Lat, e.Range, e.Name.Trimmed(), highlighted);
    }
  }
  ShowBordersMessage();
  if (!m.BordersMode) PlotLabels();
  ShowMenuLine(false);
}

void PltLines() {
  G.diag.LastOperation = "in PltLines";
  ViewState& v = V();
  MapState& m = G.map;
  if (v.NoClear == 0) {
    platform::Screen().Clear();
    v.CursorX = v.CursorY = 0;
    v.CursorRow = v.CursorCol = 0;
  }
  if (m.LockedSlot >= 0 && m.LockedSlot < MapSlotCount) m.CurrentSlot = m.LockedSlot;
  // (With the map lines off the range rings stand in for them: the redraw draws them with the
  // stations, so their numbers give way to every name.)
  MapSlot& slot = ShownSlot();

  v.MapScale = 10000 / G.set.ViewRange;
  v.LonAspect = 1.3714f * v.CosCenterLat;
  const float unitsPerDegree = slot.UnitsPerDegree > 0 ? slot.UnitsPerDegree : 600;
  v.LastLineUnitsPerDegree = unitsPerDegree;
  const float sy = v.MapScale / unitsPerDegree, sx = sy * v.LonAspect;
  const float ox =
      (G.set.CenterLon - (slot.CenterLon + G.set.MapOffsetX / 120000)) * v.MapScale * v.LonAspect + G.scr.ScreenMidX;
  const float oy =
      (G.set.CenterLat - (slot.CenterLat + G.set.MapOffsetY / 120000)) * v.MapScale * v.VScale + G.scr.ScreenMidY;
  ShowStatus(slot.FileName);

  v.KeyDuringRedraw.clear();
  const bool walk = v.ShowMapLines && G.set.ViewRange >= 900 / unitsPerDegree && v.NoClear != 1;
  if (walk) {
    if (!G.set.NoCountys) MarkAlertCounties(G.map.CurrentSlot >= 0 ? G.map.CurrentSlot : 0);
    map::LinePen pen(platform::Screen(), 2, G.scr.ScreenRows - 3, G.scr.CellHeight);
    const bool tilt = v.PerspectiveOn;
    const int count = std::clamp(slot.PointCount, 0, MaxMapPoints);
    bool visible = true, started = false;
    auto at = [&](int p, float& x, float& y) {
      x = float(slot.X[size_t(p)]) * sx + ox;
      y = float(slot.Y[size_t(p)]) * sy + oy;
      if (tilt) Perspective(x, y);
    };
    for (int p = 1; p <= count; ++p) {
      // (A redraw the loop's duties make under an open question leaves the keys to the question.)
      if (p % KeyPollPoints == 1 && !InLoopDuties()) {
        const std::string key = platform::Platform().ReadKeyNoWait();
        if (!key.empty()) {
          v.KeyDuringRedraw = key;
          if (G.keys.PendingKey.empty()) G.keys.PendingKey = key;
          break;
        }
      }
      float x, y;
      if (slot.X[size_t(p)] == 0) {  // pen-up: the class of the polyline that follows
        int featureClass = slot.Y[size_t(p)];
        visible = ClassVisible(featureClass);
        if (featureClass > 8 && (v.DimMap || m.BordersMode)) featureClass -= 8;
        const bool dotted = featureClass == 8;
        if (dotted && v.BrightRailroads) featureClass = 7;
        pen.SetColour(featureClass & 15);  // a class's number is its colour (water cyan, roads brown ...)
        started = false;
        if (p < count && slot.X[size_t(p + 1)] != 0) {
          ++p;
          at(p, x, y);
          pen.MoveTo(x, y, dotted);
          started = true;
        }
        continue;
      }
      at(p, x, y);
      if (!started) {
        pen.MoveTo(x, y, false);
        started = true;
      } else if (visible) {
        pen.LineTo(x, y);
      }
    }
  }

  v.NoClear = 0;
  slot.UseCount += 1;
  ShowMapStatusLine();
}

void PlotLabels() {
  ViewState& v = V();
  const float range = G.set.ViewRange;
  v.LabelRefRatio = G.view.ReferenceRange > 0 ? range / G.view.ReferenceRange : 1;
  const MapSlot& slot = ShownSlot();
  const int count = std::clamp(slot.LabelCount, 0, MaxRangedLabels);
  for (int k = 1; k <= count; ++k) {
    float x = Xval(slot.LabelLon[size_t(k)]), y = Yval(slot.LabelLat[size_t(k)]);
    float threshold = slot.LabelMaxRange[size_t(k)] * v.LabelRefRatio;
    std::string name(slot.LabelNames[size_t(k)].Trimmed());
    bool visible = true;
    if (v.PerspectiveOn) {
      Perspective(x, y);
      if (PerspectiveHeight(y) < 136) visible = false;  // the far half of the tilted view
    }
    int colour = G.set.LabelColor;
    if (text::Mid(name, 3, 1) == "_") {
      colour = 6;
      threshold /= 2;
      name = text::Mid(name, 4);
    }
    if (range > threshold) visible = false;
    if (!visible || colour == 0) continue;
    // Larger places (shown to larger ranges) keep their place before smaller ones.
    SetMapTextOwner(MapTextTier::Place, -threshold, PlaceGroupBase + k, "");
    dolabels(x, y, name, 0, colour);
    ClearMapTextOwner();
  }
  G.diag.LastOperation = "PlotLabels>";
}

void dolabels(float x, float y, std::string_view textIn, int rowOffset, int colour) {
  G.diag.LastOperation = "in dolabels";
  // A carried symbol and its text are one group: the text may stand right beside its symbol.
  struct Group {
    int held = HoldMapTextGroup();
    ~Group() { ReleaseMapTextGroup(held); }
  } group;
  std::string label(textIn);
  int symbolAt = 0;  // position of the colour character that follows a carried symbol
  if (text::StartsWith(label, "$")) {
    label[0] = '/';
    symbolAt = 3;
  } else if (text::StartsWith(label, "#")) {
    symbolAt = 4;
  }
  if (symbolAt > 0) {
    const char c = static_cast<char>(text::CharAt(label, symbolAt));
    colour = c >= 'A' && c <= 'F' ? c - 'A' + 10 : (c >= '0' && c <= '9' ? c - '0' : 0);
    if (colour == 0) colour = 7;
    Drawsymbol(text::Mid(label, symbolAt - 2, 2), x, y, colour);
    label = text::Mid(label, symbolAt + 1);
  }
  const float h = G.scr.CellHeight, w = G.scr.CellWidth;
  const float length = float(label.size());
  // (x < 632 and x >= 8 x length + 8 on the screen of 80 columns)
  if (y >= 2 * h && y <= float(G.scr.ScreenRows - 2) * h && x < w * float(G.scr.ScreenCols - 1) &&
      x >= w * length + w) {
    const int pointRow = int(std::nearbyint(y / h)), pointCol = int(std::nearbyint(x / w));
    const int row = pointRow - rowOffset;
    const int col = pointCol - int(label.size());
    platform::ColourScope pen(colour);
    if (OnMapPage()) {
      PutMapLabel(row, col, label, pointRow, pointCol);
    } else {
      platform::Screen().Locate(row, col);
      platform::Screen().PrintLine(label);
    }
  }
}

void ShowScaleLegend() {
  const float range = G.set.ViewRange;
  std::string unit = "Nmile";
  float value = range;
  if (G.set.MetricOn) {
    unit = "KiloM";
    value = range <= 4 ? range * 2 : std::floor(range * 1.875048f);
  }
  // Four characters, right-aligned; a value that needs more is shown whole, up to five.
  const std::string number = text::NumText(value);
  platform::Screen().PrintAt(
      1, 2,
      unit + (number.size() <= 4 ? text::Right("  " + number, 4) : text::Left(text::NumBare(value), 5)));
  if (!V().PerspectiveOn) return;
  // The altitude scale at the right edge, its rows those of the 25-row screen scaled to the rows
  // in use (the altitudes are placed by the same scale).
  const int right = G.scr.ScreenCols;
  auto row = [](int r25) { return int(std::nearbyint(float(r25) * float(G.scr.ScreenRows) / 25)); };
  platform::Screen().PrintAt(row(3), right - 6, "ALT(ft)");
  platform::Screen().PrintAt(G.scr.ScreenRows - 2, right - 5, "[ =UP");
  platform::Screen().PrintAt(G.scr.ScreenRows - 1, right - 5, "] =DN");
  for (int j = 0; j <= 4; ++j) {
    const double feet = double(j) * G.view.ReferenceRange * 250;
    if (feet < 999999) platform::Screen().PrintAt(row(21 - 4 * j), right - 6, ThousandsField(feet, 7));
  }
}

void ResetMapDisplays() {
  V().DisplayKey.clear();
  V().FilterBannerOn = false;
  G.map.BordersMode = false;
  G.map.OverlapsMode = false;
  G.map.PlotRequest = 0;
}

}  // namespace kelm
