// The map view (see view.h). All arithmetic is single precision, as the station computes; texts
// are placed at cells by rounding half to even.
#include "map/view.h"

#include <cmath>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/own_station.h"
#include "map/map_state.h"
#include "map/map_cursor.h"
#include "map/map_text.h"
#include "map/redraw.h"
#include "map/view_state.h"
#include "platform/keys.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/notices.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

constexpr float FarOff = 20000;  // the projection's value for a point far off the screen

ViewState& V() {
  return G.view;
}
// The zoom factor of the second byte of an extended key (upper-cased), 0 when it is no zoom key.
float ZoomFactor(const std::string& key) {
  if (key.size() != 2 || key[0] != '\0') return 0;
  switch (static_cast<unsigned char>(text::UCase(key.substr(1))[0])) {
    case 'I':
      return 2;  // PgUp
    case 'Q':
      return 0.5f;  // PgDn
    case 132:
      return 8;  // Ctrl-PgUp
    case 'V':
      return 0.125f;  // Ctrl-PgDn (code 118 upper-cased)
    case 'G':
      return 1;  // Home
    default:
      return 0;
  }
}

// A projected coordinate: d ranges from the centre, scaled, or the far-off value beyond 2 ranges.
float Project(float d, float scale, float origin) {
  const float r = d / G.set.ViewRange;
  if (r > 2) return FarOff;
  if (r < -2) return -FarOff;
  return d * scale + origin;
}

// The degrees of `units` virtual units on the screen of the last redraw; before the first redraw
// the units count as degrees.
float CursorStep(float units) {
  const float perDegree = V().MapScale * V().VScale;
  return perDegree > 0 ? units / perDegree : units;
}

// «ddmm.mmN/dddmm.mmW» of a position, the way station rows write it.
std::string PositionText(float lat, float lon) {
  auto part = [](float value, int degreeDigits, char pos, char neg) {
    const char hemi = value < 0 ? neg : pos;
    float a = std::fabs(value);
    int deg = int(a);
    int hundredths = int(std::nearbyint((a - float(deg)) * 6000));
    if (hundredths >= 6000) {
      ++deg;
      hundredths -= 6000;
    }
    std::string d = std::to_string(deg % (degreeDigits == 2 ? 100 : 1000));
    d = std::string(size_t(degreeDigits) - std::min(d.size(), size_t(degreeDigits)), '0') + d;
    std::string m = std::to_string(hundredths);
    m = std::string(4 - std::min(m.size(), size_t(4)), '0') + m;
    return d + m.substr(0, 2) + "." + m.substr(2) + hemi;
  };
  return part(lat, 2, 'N', 'S') + "/" + part(lon, 3, 'W', 'E');
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Projection

float Xval(float lon) {
  return Project(G.set.CenterLon - lon, V().MapScale * V().LonAspect, G.scr.ScreenMidX);
}

float Yval(float lat) {
  return Project(G.set.CenterLat - lat, V().MapScale * V().VScale, G.scr.ScreenMidY);
}

void ScreenToGeo(float x, float y, float& lat, float& lon) {
  const ViewState& v = V();
  if (!(v.MapScale > 0) || !(v.LonAspect > 0)) {
    lat = G.set.CenterLat;
    lon = G.set.CenterLon;
    return;
  }
  lon = G.set.CenterLon - (x - G.scr.ScreenMidX) / (v.MapScale * v.LonAspect);
  lat = G.set.CenterLat - (y - G.scr.ScreenMidY) / (v.MapScale * v.VScale);
}

void Perspective(float& x, float& y) {
  const ViewState& v = V();
  // The tilt is that of a screen 200 units high (its far edge at 150): a taller screen is tilted
  // as if scaled to that height and back. The squeeze keeps the centre column in place, which on
  // the 80-column screen is x = 640 - 3.2 e + (e - 100) x / 100.
  const float midX = G.scr.ScreenMidX, scale = G.scr.ScreenMidY > 0 ? 100 / G.scr.ScreenMidY : 1;
  float yn = y * scale;
  if (yn > 360) yn = 360;
  const float e = v.PerspTop + v.PerspNum / (v.PerspDen - yn);
  x = midX + (x - midX) * (e - v.PerspTop) / v.PerspTop;
  y = e / scale;
}

float PerspectiveHeight(float y) {
  return G.scr.ScreenMidY > 0 ? y * 100 / G.scr.ScreenMidY : y;
}

bool CellOf(float x, float y, int& row, int& col) {
  // Every map element takes its cell from here, at the layout's scale: symbols, names, place
  // names and lines alike (a symbol placed at the 25-row scale in a 50-row layout stood a screen
  // half away from its call).
  const float c = std::nearbyint(x / G.scr.CellWidth), r = std::nearbyint(y / G.scr.CellHeight);
  if (!(c > 0 && c <= float(G.scr.ScreenCols) && r > 0 && r <= float(G.scr.ScreenRows))) return false;
  col = int(c);
  row = int(r);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Zoom and range limits

std::string RegionHint(float lat, float lon) {
  if (lon > 0.175f * lat + 88.29375f) {
    std::string region = "CEN";
    if (lon > 109) region = "WES";
    if (lon > 104 && lat > 42) region = "NW";
    return region;
  }
  if (lat < 36.5f) return "SE";
  if (lon < 73.4f && lat > 41.1f) return "NEA";
  if (lon < 77 + 0.6f * (46.5f - lat)) return "EAS";
  return "MID";
}

bool Zoom(const std::string& key) {
  const float factor = ZoomFactor(key);
  if (factor == 0) return false;
  G.set.ViewRange *= factor;
  G.view.ReferenceRange *= factor;
  ViewState& v = V();
  v.ZoomMessage.clear();
  const std::string region = RegionHint(v.CursorLat, v.CursorLon);
  const std::string& list = G.set.MapListExt;
  if (region != list && text::InStr("USA CEN WES NW SE NEA EAS MID", list) > 0)
    v.ZoomMessage = "Below 32mi, Consider M-C-C to ." + region;
  return true;
}

bool IsZoomKey(const std::string& key) { return ZoomFactor(key) != 0; }

void ClampRange() {
  float& range = G.set.ViewRange;
  if (range > 8192) range = 8192;
  if (range < 0.125f && V().LastLineUnitsPerDegree < 2400) range = 0.125f;
  if (!(range >= 0.03125f)) range = 0.03125f;  // also a range that is no number at all
}

// ---------------------------------------------------------------------------------------------
// The cursor and the keys that move it

void ShowCursor() {
  if (G.scr.ScreenDozing) return;
  ViewState& v = V();
  platform::ScreenModel& scr = platform::Screen();
  if (v.CursorRow > 0 && v.CursorUnder == ' ' && scr.Cell(v.CursorRow, v.CursorCol) == '*')
    scr.PutCell(v.CursorRow, v.CursorCol, ' ');
  scr.SetMarkedCell(0, 0);
  v.CursorRow = v.CursorCol = 0;
  v.CursorX = (G.set.CenterLon - v.CursorLon) * v.MapScale * v.LonAspect + G.scr.ScreenMidX;
  v.CursorY = (G.set.CenterLat - v.CursorLat) * v.MapScale * v.VScale + G.scr.ScreenMidY;
  if (!(std::fabs(v.CursorX) <= 10000)) v.CursorX = -50;
  if (!(std::fabs(v.CursorY) <= 10000)) v.CursorY = -50;
  float x = v.CursorX, y = v.CursorY;
  if (v.PerspectiveOn) Perspective(x, y);
  int row = 0, col = 0;
  if (CellOf(x, y, row, col)) {
    // The cursor is its cell in reverse video, so whatever stands there (a station's symbol, a
    // letter of its name) stays readable; written over it, the "*" turned N0DEMO into N*DEMO. An
    // empty cell shows the "*" (the map's dots come back when the cursor moves on).
    v.CursorUnder = scr.Cell(row, col);
    if (v.CursorUnder == ' ') scr.PutCell(row, col, '*');
    scr.SetMarkedCell(row, col);
    v.CursorRow = row;
    v.CursorCol = col;
  }
  const std::string pos = PositionText(v.CursorLat, v.CursorLon);
  PrintClearOfDots(2, 3, text::Left(pos, 8));
  PrintClearOfDots(3, 2, text::Mid(pos, 10, 9));
}

void DrawMapCursor() {
  ShowCursor();
}

void MoveMapCursor(float northUnits, float eastUnits) {
  V().CursorLat += CursorStep(northUnits);
  V().CursorLon -= CursorStep(eastUnits);
  ShowCursor();
}

void CursorToCenter() {
  V().CursorLat = G.set.CenterLat;
  V().CursorLon = G.set.CenterLon;
  ShowCursor();
}

void TogglePerspective() {
  V().PerspectiveOn = !V().PerspectiveOn;
  RedrawMap();
}

bool NoViewSaved() {
  return G.view.HomeLat == 0 && G.view.HomeLon == 0;
}

bool ViewOwnPosition() {
  const float lat = OwnLat(), lon = OwnLon();
  if (G.dec.OwnPositionUnset || (lat == 0 && lon == 0) || !std::isfinite(lat) || !std::isfinite(lon)) return false;
  G.set.CenterLat = lat;
  G.set.CenterLon = lon;
  G.set.ViewRange = OwnPositionRange;
  return true;
}

void ReturnToHomeView() {
  // A station that never saved a view goes home to its own position: the 0 N 0 W "view" of a
  // configuration without one is no place to show (it went to the 2048-mile world view).
  if (NoViewSaved()) {
    if (!ViewOwnPosition()) {
      G.set.CenterLat = G.map.MapListDefaultLat;
      G.set.CenterLon = G.map.MapListDefaultLon;
      if (G.map.MapListDefaultRange > 0) G.set.ViewRange = G.map.MapListDefaultRange;
    }
  } else {
    G.set.CenterLat = G.view.HomeLat;
    G.set.CenterLon = G.view.HomeLon;
    if (G.view.HomeRange > 0) G.set.ViewRange = G.view.HomeRange;
  }
  G.view.ReferenceRange = G.set.ViewRange;
  RedrawMap();
}

void OwnPositionEntered() {
  const float range = G.set.ViewRange;
  if (!NoViewSaved() || !ViewOwnPosition()) return;
  G.set.ViewRange = std::fmin(range, OwnPositionRange);
  G.view.ReferenceRange = G.set.ViewRange;
  if (OnMapPage() && !G.scr.ScreenDozing) RedrawMap();
}

// ---------------------------------------------------------------------------------------------
// The map status line

std::string FeaturesOffText() {
  const Settings& s = G.set;
  std::string off;
  if (!V().ShowMapLines) off += "A ";
  if (!s.BordersOn) off += "B ";
  if (!V().ShowCalls) off += "C ";
  if (!s.HeadingsOn) off += "H ";
  if (s.LabelColor == 0) off += "L ";
  if (!s.RoadsOn) off += "R ";
  if (!s.WaterOn) off += "W ";
  return off;
}

void ShowMapStatusLine() {
  const int row = G.scr.ScreenRows - 1;
  float range = G.set.ViewRange;
  std::string unit = " Statute Mi ---> ";
  if (G.set.MetricOn) {
    range *= 1.609f;
    unit = " Kilometers ---> ";
  }
  // Five characters of the range; a range of five digits drops its blank instead of its last digit.
  std::string shown = text::Left(text::NumText(range), 5);
  if (range >= 9999.5f) shown = text::Left(text::NumBare(std::nearbyint(range)), 5);
  platform::Screen().PrintAt(row, 40, " <---" + shown + unit);
  const std::string off = FeaturesOffText();
  if (!off.empty()) ShowMessage("Features OFF = " + off);
  const int trackPoints = G.dec.TrackCount;
  platform::Screen().PrintAt(row, 65, text::Pad(" Track Mem" + text::NumText(std::floor(trackPoints / 2.0)) + "% ", 16));
  // Beyond the scale line of old: the ports' states end the row, over the track memory figure
  // (the positions page shows it too), so a dropped link shows on the map.
  EndRowWithPortStates();
}

// Moves the map centre after a tracked station that nears the edge of the view.
void AutoTrack(float lat, float lon) {
  float& clat = G.set.CenterLat;
  float& clon = G.set.CenterLon;
  const float range = G.set.ViewRange;
  if (!(std::fabs(clon - lon) < 1)) return;
  const float lw = range / (std::cos(clat / 57.296f) * 50);
  const float lh = range * 0.7f / 50;
  bool moved = false;
  if (std::fabs(clon - lon) > lw) {
    clon = lon - 0.8f * lw * (clon > lon ? 1 : -1);
    moved = true;
  }
  if (std::fabs(clat - lat) > lh) {
    clat = lat - 0.8f * lh * (clat > lat ? 1 : -1);
    moved = true;
  }
  if (moved) {
    RedrawMap();
    ShowPromptLine("   AUTO-TRACK MODE IS ON");
  }
}

}  // namespace kelm
