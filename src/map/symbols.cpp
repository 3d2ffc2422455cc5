// Station symbols on the map (see symbols.h). Single-precision arithmetic as the station computes;
// cells are chosen by rounding half to even.
//
// What a pixel display would draw as lines goes to the screen's braille dot layer: course vectors,
// tracks and the circle of an ambiguous position.
// Any text printed in a cell hides its dots, so symbols and names always stand over them.
#include "map/symbols.h"

#include <array>
#include <cmath>

#include "core/display_mode.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/df.h"
#include "decode/positions.h"
#include "decode/station_filter.h"
#include "decode/station_table.h"
#include "map/map_lines.h"
#include "map/map_state.h"
#include "map/map_text.h"
#include "map/station_labels.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

constexpr float CourseVectorHours = 0.25f;  // a course vector shows the way of the next 15 minutes
constexpr int CircleSegments = 24;          // segments of an ambiguity circle

ViewState& V() {
  return G.view;
}
// The dot layer for lines under the map text (rows 2 .. ScreenRows - 3, as the map's lines).
map::LinePen Pen() {
  return map::LinePen(platform::Screen(), 2, G.scr.ScreenRows - 3, G.scr.CellHeight);
}

float CosLat() {
  const float c = V().CosCenterLat;
  return std::fabs(c) > 1e-4f ? c : 1e-4f;
}

// The screen point of a position without the projection's far-off sentinel (lines are clipped by
// the pen however far off their ends lie), tilted when the perspective view is on.
void RawPoint(float lat, float lon, float& x, float& y) {
  const ViewState& v = V();
  x = (G.set.CenterLon - lon) * v.MapScale * v.LonAspect + G.scr.ScreenMidX;
  y = (G.set.CenterLat - lat) * v.MapScale * v.VScale + G.scr.ScreenMidY;
  if (v.PerspectiveOn) Perspective(x, y);
}

// A longitude brought to the centre's side of the date line.
float NearCentre(float lon) {
  const float d = G.set.CenterLon - lon;
  if (d > 270) return lon + 360;
  if (d < -270) return lon - 360;
  return lon;
}

// The ambiguity radius of a row's position, minutes of arc: how much of the position text is
// blanked (or, close up, given only to the minute). Later rules override earlier ones, so the
// coarsest blanking wins.
float AmbiguityMinutes(const StationRow& row) {
  const float range = G.set.ViewRange;
  auto blank = [&row](int col) { return row.At(col) == ' '; };
  float r = 0;
  if (range < 4 && row.Mid(24, 2) == "00" && row.Mid(34, 2) == "00") r = 1;
  if (range < 1 && blank(25)) r = 0.1f;
  if (range < 4 && blank(24) && blank(25) && blank(34) && blank(35)) r = 1;
  if (range < 32 && blank(22)) r = 10;
  if (range < 256 && blank(21) && blank(22)) r = 60;
  return r;
}

// Course (degrees) and speed (knots) of columns 38-44 «ccc/sss»; 0 and 0 when the row has none.
void CourseSpeed(const StationRow& row, float& course, float& speed) {
  course = speed = 0;
  if (row.At(41) != '/') return;
  for (int col : {38, 39, 40, 42, 43, 44}) {
    const char c = row.At(col);
    if (c < '0' || c > '9') return;
  }
  course = float(text::Val(row.Mid(38, 3)));
  speed = float(text::Val(row.Mid(42, 3)));
}

bool IsObjectKind(char kind) {
  return kind == '*' || kind == '+' || kind == '-' || kind == '_';
}

// The circle of an ambiguous position around (x, y), radius in minutes of arc.
void DrawAmbiguityCircle(float lat, float lon, float minutes) {
  map::LinePen pen = Pen();
  const float dLat = minutes / 60, dLon = minutes / 60 / CosLat();
  for (int k = 0; k <= CircleSegments; ++k) {
    const float a = float(k) * 6.2831853f / CircleSegments;
    float x, y;
    RawPoint(lat + dLat * std::sin(a), lon - dLon * std::cos(a), x, y);
    if (k == 0)
      pen.MoveTo(x, y, true);
    else
      pen.LineTo(x, y);
  }
}

// The course vector of a station at (lat, lon): the way it makes in the next quarter hour, at
// most a quarter of the range.
void DrawCourseVector(float lat, float lon, float course, float speed) {
  float d = speed * CourseVectorHours;
  if (d > G.set.ViewRange / 4) d = G.set.ViewRange / 4;
  const float a = (90 - course) / 57.3f;
  float x0, y0, x1, y1;
  RawPoint(lat, lon, x0, y0);
  RawPoint(lat + std::sin(a) * d / 60, lon - std::cos(a) * d / (60 * CosLat()), x1, y1);
  map::LinePen pen = Pen();
  pen.MoveTo(x0, y0, false);
  pen.LineTo(x1, y1);
}

// The "/A=" altitude field's column after column 37, when more than 7 characters follow it.
int AltitudeColumn(const StationRow& row) {
  const int a = text::InStr(ColComment, row.View(), "/A=");
  return a > 0 && int(row.Trimmed().size()) - a > 7 ? a : 0;
}

// The colour of a station's symbol and name: one that raised an alarm (or marked for alarms) light
// red, the own station light green, the hooked one light magenta, one whose last report is older
// than the fade time dark grey; any other the terminal's own colour (0).
int StationColour(int owner, float ageHours, char mark) {
  namespace colour = platform::colour;
  if (owner == G.dec.AlarmStation || mark == 'A') return colour::LightRed;
  if (owner == 0) return colour::LightGreen;
  if (owner == G.dec.HookedIndex) return colour::LightMagenta;
  if (G.set.FadeMinutes != 0 && ageHours * 60 > G.set.FadeMinutes) return colour::DarkGrey;
  return 0;
}

}  // namespace

void Drawsymbol(std::string_view symbol, float x, float y, int colour) {
  G.diag.LastOperation = "In Drawsymbol" + text::NumText(x) + text::NumText(y) + std::string(symbol);
  int row = 0, col = 0;
  if (symbol.empty() || !CellOf(x, y, row, col)) return;
  // A symbol given a colour (an overlay's) is drawn in it, else in the colour its station chose.
  const uint8_t attr = colour != 0 ? platform::ColourAttr(colour) : platform::Screen().CurrentAttr();
  platform::ColourScope pen(platform::AttrFg(attr), platform::AttrBg(attr));
  if (OnMapPage())  // texts go through the map's placement only on the map page
    PutMapSymbol(row, col, symbol.back());
  else
    platform::Screen().PrintAt(row, col, symbol.substr(symbol.size() - 1));
}

void indocalls(float x, float y, std::string_view symbol, float age, char mark, std::string_view label) {
  G.diag.LastOperation = "indocalls";
  const float h = G.scr.CellHeight, w = G.scr.CellWidth;
  // The name never passes the third column from the right edge (616 of 640 on 80 columns).
  const float rightEdge = w * float(G.scr.ScreenCols - 3);
  if (!(y > h && y <= float(G.scr.ScreenRows - 2) * h && x > w && x < rightEdge)) return;
  if (symbol == "/ " || symbol == "\\ ") return;
  const std::string& lastKey = G.keys.LastCommandKey;
  if (lastKey == "J" && age > 2) return;
  if (mark == ' ' && lastKey == "*") return;
  int row = int(std::nearbyint((y + 1) / h));
  if (!symbol.empty() && symbol[0] != '/' && symbol != "\\m") ++row;
  const int col = int(std::nearbyint(x / w + 3));
  const int room = int((rightEdge - x) / w);
  const std::string whole = text::RTrim(label), name = text::Left(whole, room);
  // A name cut at the screen's right edge is offered whole first: the placement then moves it to a
  // free side where it can be read, and shows the cut form at its own place only when none is free.
  if (OnMapPage())
    PutMapName(row, col, name.size() < whole.size() ? whole : name, int(std::nearbyint(y / h)),
               int(std::nearbyint(x / w)), name.size() < whole.size() ? std::string_view(name) : std::string_view());
  else
    platform::Screen().PrintAt(row, col, name);
}

void DrwUnit(bool /*forced*/, int index, std::string_view filter, bool& plotted) {
  plotted = false;
  if (index < 0 || index >= StationRowCount) return;
  const StationRow row = G.dec.StationLine[size_t(index)];
  const Settings& s = G.set;
  const ViewState& v = V();
  const float range = s.ViewRange;
  const float radius = AmbiguityMinutes(row);

  const RowPosition p = RowLatLon(row.View());
  // Drawn between redraws with a position, a station's old symbol and name go first (a report
  // without a position leaves the station where it was shown).
  const bool onMap = OnMapPage();
  if (onMap && !G.map.text.collecting && p.lat != 0 && p.lon != 0) EraseStationTexts(row.Mid(1, 9));

  const float lat = p.lat;
  float lon = NearCentre(p.lon);
  std::string symbol{p.table, p.code};
  const char mark = row.At(ColMark);

  // The window of the screen of 80 x 25 (range / (40 cos) across, range / 50 down from the
  // centre), widened with the screen.
  const bool inView = std::fabs(s.CenterLon - lon) < range / (40 * CosLat()) * (G.scr.ScreenMidX / 320) &&
                      std::fabs(s.CenterLat - lat) < range / 50 * (G.scr.ScreenMidY / 100);
  if (!inView && symbol != "\\l") return;
  plotted = true;
  G.diag.LastOperation = "DrwUnit. Sym=" + symbol;

  std::string label = StationLabel(row, s.LabelFormat);
  if (p.lat == 0 || p.lon == 0) return;  // no position

  if (!filter.empty()) {
    const bool matched = MatchDisplayFilter(index, symbol, filter);
    if (mark == ' ' && !v.AllStationsOn && !matched && G.keys.LastCommandKey != "*") return;
  }

  float course = 0, speed = 0;
  CourseSpeed(row, course, speed);
  const char kind = p.kind;
  float age = 0;
  if (s.FadeMinutes != 0 && !s.SpaceOn && !s.MscatterOn && kind != '*' && kind != '+')
    age = ReportAgeHours(row.Mid(ColTime, 7));

  // Dead reckoning: a moving station is shown where its course and speed have taken it by now.
  float drawLat = lat, drawLon = lon;
  const bool weather = p.code == '_' || p.code == 'W';
  if (s.DeadReckoningOn && course > 0 && speed > 0 && !weather && !IsObjectKind(kind)) {
    age = ReportAgeHours(row.Mid(ColTime, 7));
    float d = speed * age;
    if (d < 2 * range) {
      if (d > 8 * range) d = 8 * range;
      const float a = (90 - course) / 57.3f;
      drawLat += std::sin(a) * d / 60;
      drawLon -= std::cos(a) * d / (60 * CosLat());
    }
  }
  float x = Xval(drawLon), y = Yval(drawLat);

  bool byAltitude = false;
  if (v.PerspectiveOn) {
    Perspective(x, y);
    if (const int a = AltitudeColumn(row); a > 0) {
      float feet = float(text::Val(row.Mid(a + 3))) - s.GroundLevelFt;
      if (feet < 0) feet = 0;
      const float lift = feet / (10000 * G.view.ReferenceRange) * 292 * v.VScale * 8;
      y = (292 * 4.0f / 7 - lift) * G.scr.ScreenMidY / 100;  // on the altitude scale of the legend
      byAltitude = true;
    } else if (PerspectiveHeight(y) < 238 * 4.0f / 7) {
      return;  // the far half of the tilted view
    }
  }

  // A new report is drawn from the scratch row above the table: its texts belong to its station.
  // A point of an overlay drawn one after another from that same scratch row belongs to no
  // station: each gets a text group of its own, so that its name keeps clear of the others.
  int owner = index;
  bool groupOfItsOwn = false;
  if (index > G.dec.StationTop) {
    if (const int found = FindStation(row.Mid(1, 9)); found >= 0)
      owner = found;
    else
      groupOfItsOwn = true;
  }
  // The symbol and the name in the station's colour (the fade uses the age computed for it above).
  platform::ColourScope pen(StationColour(owner, age, mark));
  if (onMap) {
    const int group = groupOfItsOwn ? NewMapTextGroup() : owner + 1;
    SetMapTextOwner(owner == 0 ? MapTextTier::Own
                               : (owner == G.dec.HookedIndex ? MapTextTier::Hooked : MapTextTier::Station),
                    ReportAgeHours(row.Mid(ColTime, 7)), group, row.Mid(1, 9));
  }
  // The owner is cleared however this routine ends from here on.
  struct OwnerReset {
    bool on;
    ~OwnerReset() {
      if (on) {
        ClearMapTextOwner();
        if (!G.map.text.collecting && !G.map.text.batch) RefreshMapTextDots();
      }
    }
  } ownerReset{onMap};

  if (v.DotMode) symbol = "//";
  const bool onScreen = std::fabs(x) <= 10000 && std::fabs(y) <= 10000;
  if (onScreen) {
    Drawsymbol(symbol, x, y, 0);
    if (radius > 0 && !byAltitude) DrawAmbiguityCircle(drawLat, drawLon, radius);
    if (s.HeadingsOn && course > 0 && speed > 0 && !byAltitude)
      DrawCourseVector(drawLat, drawLon, course, speed);
  }

  if (!v.ShowCalls) return;
  if (symbol == "\\m") {
    // An area object carries its own name between braces, written so that it ends one blank left
    // of its symbol (names are printed three columns right of the point they are given).
    const int open = text::InStr(ColComment, row.View(), "{");
    const int close = open > 0 ? text::InStr(open + 1, row.View(), "}") : 0;
    if (close > open + 1) {
      label = text::Mid(row.View(), open + 1, close - open - 1);
      x -= G.scr.CellWidth * float(label.size() + 4);
    }
  }
  indocalls(x, y, symbol, age, mark, label);
}

void PlotTrackMemory() {
  if (!G.set.HeadingsOn) return;
  const auto& d = G.dec;
  const int count = d.TrackCount < TrackRowCount ? d.TrackCount : TrackRowCount - 1;
  // The last point of each call seen so far, in order of first appearance.
  struct Last {
    std::string_view call;
    float x, y;
  };
  std::array<Last, TrackRowCount> last{};
  int calls = 0;
  map::LinePen pen = Pen();
  for (int i = 1; i <= count; ++i) {
    const StationRow& row = d.TrackMemory[size_t(i)];
    const RowPosition p = RowLatLon(row.View());
    if (p.lat == 0 || p.lon == 0) continue;
    float x, y;
    RawPoint(p.lat, NearCentre(p.lon), x, y);
    const std::string_view call = row.Mid(1, 9);
    int k = 0;
    while (k < calls && last[size_t(k)].call != call) ++k;
    if (k == calls) {
      last[size_t(calls++)] = {call, x, y};
      continue;
    }
    pen.MoveTo(last[size_t(k)].x, last[size_t(k)].y, true);
    pen.LineTo(x, y);
    last[size_t(k)].x = x;
    last[size_t(k)].y = y;
  }
}

void PlotAllStations() {
  // Between redraws the line dots are cleared around the texts once, after every station.
  struct Batch {
    bool was = G.map.text.batch;
    Batch() { G.map.text.batch = true; }
    ~Batch() {
      G.map.text.batch = was;
      if (!was && !G.map.text.collecting && OnMapPage()) RefreshMapTextDots();
    }
  } batch;
  PlotTrackMemory();
  const int top = G.dec.StationTop < MaxStations ? G.dec.StationTop : MaxStations - 1;
  bool plotted = false;
  // Stations with a DF signal report go last, by strength digit (1 to 9, then 0), so stronger
  // reports are drawn over weaker ones.
  for (int i = 0; i <= top; ++i)
    if (G.dec.StationLine[size_t(i)].Mid(ColComment, 3) != "DFS") DrwUnit(false, i, V().DisplayKey, plotted);
  for (const int i : DfsDrawOrder())
    if (i <= top) DrwUnit(false, i, V().DisplayKey, plotted);
}

float ReportAgeHours(std::string_view stamp) {
  auto num = [stamp](size_t at) {
    const char a = stamp[at], b = stamp[at + 1];
    return (a >= '0' && a <= '9' && b >= '0' && b <= '9') ? (a - '0') * 10 + (b - '0') : -1;
  };
  if (stamp.size() < 7) return 0;
  const char form = stamp[6];
  const int first = num(0), second = num(2), third = num(4);
  if (first < 0 || second < 0 || third < 0) return 0;
  platform::CivilTime now{};
  int minutes = 0;    // age in minutes
  if (form == 'h') {  // «hhmmss» UTC of today, or of yesterday when it lies ahead
    if (first > 23 || second > 59) return 0;
    now = platform::UtcNow();
    minutes = (now.hour * 60 + now.minute) - (first * 60 + second);
    if (minutes < 0) minutes += 1440;
  } else if (form == 'z' || form == 'Z' || form == '/') {
    if (first < 1 || first > 31 || second > 23 || third > 59) return 0;
    now = form == '/' ? platform::LocalNow() : platform::UtcNow();
    minutes = (now.day * 1440 + now.hour * 60 + now.minute) - (first * 1440 + second * 60 + third);
    if (first > now.day) {  // a day of the previous month
      static constexpr int kDays[] = {31, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      int days = kDays[now.month >= 1 && now.month <= 12 ? now.month - 1 : 0];
      const int y = now.year;
      if (now.month == 3 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) days = 29;
      minutes += days * 1440;
    }
  } else {
    return 0;
  }
  if (minutes < 0) return 0;
  const float hours = float(minutes) / 60;
  return hours < MaxReportAgeHours ? hours : MaxReportAgeHours;
}

bool ChooseLabelFormat() {
  std::string key;
  AskKey(key, "CALLSIGN FORMATS:  Callsigns, Baro, Temps, Winds, Spd/alt, None");
  int format = -1;
  if (key == "C")
    format = LabelCallsigns;
  else if (key == "B")
    format = LabelBaro;
  else if (key == "T")
    format = LabelTemps;
  else if (key == "W")
    format = LabelWinds;
  else if (key == "S")
    format = LabelSpdAlt;
  if (key == "N") {
    V().ShowCalls = false;
    return true;
  }
  if (format < 0) return false;
  G.set.LabelFormat = format;
  V().ShowCalls = true;
  return true;
}

}  // namespace kelm
