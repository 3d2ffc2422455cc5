// The map list and the map files (see map_files.h).
//
// Lists and maps are read item by item, as BASIC's sequential INPUT reads them: an item may start
// on a later line (blanks and line ends before it are skipped); a number ends at a blank, a comma
// or the end of the line, and a blank after it is followed up to the next comma, which is taken
// too; a text ends at a comma or the end of the line, and a text in double quotes may hold commas.
// "The rest of the line" is whatever follows the last item on its line. Every number read is
// finite and within +-1e9, so nothing later converts a huge or non-finite value.
#include "map/map_files.h"

#include <algorithm>
#include <cmath>

#include "core/errors.h"
#include "core/state.h"
#include "map/map_state.h"
#include "map/view_state.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

constexpr double NumberLimit = 1e9;  // numbers read beyond this are taken as this

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Item-by-item reader over the lines of one file.
class ItemReader {
 public:
  explicit ItemReader(const std::vector<std::string>& lines) : lines_(lines) {}

  // True when nothing is left: past the last line, or only blanks left after the last item read.
  bool AtEnd() const {
    if (line_ >= lines_.size()) return true;
    if (line_ + 1 < lines_.size() || col_ == 0) return false;
    const std::string& s = lines_[line_];
    for (size_t i = col_; i < s.size(); ++i)
      if (!IsBlank(s[i])) return false;
    return true;
  }

  // Reads a number item; false (and `out` untouched) when the file ends first.
  bool Number(double& out) {
    if (!SkipToItem()) return false;
    const std::string& s = lines_[line_];
    const size_t start = col_;
    while (col_ < s.size() && !IsBlank(s[col_]) && s[col_] != ',') ++col_;
    const double v = text::Val(std::string_view(s).substr(start, col_ - start));
    out = std::clamp(v, -NumberLimit, NumberLimit);
    if (col_ < s.size() && s[col_] == ',') {
      ++col_;
    } else if (col_ < s.size()) {
      size_t k = col_;
      while (k < s.size() && IsBlank(s[k])) ++k;
      col_ = (k < s.size() && s[k] == ',') ? k + 1 : k;
    }
    return true;
  }

  bool Number(float& out) {
    double v;
    if (!Number(v)) return false;
    out = static_cast<float>(v);
    return true;
  }

  // Reads a text item (trailing blanks dropped); false when the file ends first.
  bool Text(std::string& out) {
    if (!SkipToItem()) return false;
    const std::string& s = lines_[line_];
    out.clear();
    if (s[col_] == '"') {
      const size_t close = s.find('"', col_ + 1);
      const size_t end = close == std::string::npos ? s.size() : close;
      out = s.substr(col_ + 1, end - col_ - 1);
      const size_t comma = s.find(',', end);
      col_ = comma == std::string::npos ? s.size() : comma + 1;
      return true;
    }
    const size_t comma = s.find(',', col_);
    const size_t end = comma == std::string::npos ? s.size() : comma;
    out = text::RTrim(std::string_view(s).substr(col_, end - col_));
    col_ = comma == std::string::npos ? s.size() : comma + 1;
    return true;
  }

  // The rest of the current line after the last item read; the reader moves to the next line.
  std::string RestOfLine() {
    if (line_ >= lines_.size()) return "";
    const std::string& s = lines_[line_];
    std::string rest = col_ < s.size() ? s.substr(col_) : "";
    ++line_;
    col_ = 0;
    return rest;
  }

 private:
  // Moves to the first character of the next item; false at the end of the file.
  bool SkipToItem() {
    while (line_ < lines_.size()) {
      const std::string& s = lines_[line_];
      while (col_ < s.size() && IsBlank(s[col_])) ++col_;
      if (col_ < s.size()) return true;
      ++line_;
      col_ = 0;
    }
    return false;
  }

  const std::vector<std::string>& lines_;
  size_t line_ = 0;  // index of the current line
  size_t col_ = 0;   // index of the next character in it
};

// A map coordinate as a 16-bit value: rounded to the nearest integer, ties to even, clipped.
int16_t ToMapUnit(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int16_t>(std::nearbyint(std::clamp(v, -32767.0, 32767.0)));
}

// Fills a slot's points, counting past the last index without storing.
class PointWriter {
 public:
  explicit PointWriter(MapSlot& slot) : slot_(slot) {}
  // Stores a point at the next index; returns its index, or 0 when the slot is full.
  int Add(int16_t x, int16_t y) {
    if (count_ >= MaxMapPoints) return 0;
    ++count_;
    slot_.X[count_] = x;
    slot_.Y[count_] = y;
    return count_;
  }
  void SetY(int index, int16_t y) {
    if (index >= 1 && index <= MaxMapPoints) slot_.Y[index] = y;
  }
  int Count() const { return count_; }

 private:
  MapSlot& slot_;
  int count_ = 0;
};

// Reads the labels that follow the points: one label a line (name, latitude, longitude, largest
// range), to the end of the file. Blank lines hold no label.
void ReadLabels(ItemReader& in, MapSlot& slot) {
  int k = 0;
  while (!in.AtEnd()) {
    const std::vector<std::string> one{in.RestOfLine()};
    ItemReader item(one);
    std::string name;
    if (!item.Text(name)) continue;
    float lat = 0, lon = 0, range = 0;
    if (item.Number(lat) && item.Number(lon)) item.Number(range);
    if (k >= MaxRangedLabels) continue;  // no room: the rest are dropped
    ++k;
    slot.LabelNames[k] = name;
    slot.LabelLat[k] = lat;
    slot.LabelLon[k] = lon;
    slot.LabelMaxRange[k] = range;
  }
  slot.LabelCount = k;
}

// Reads a data file whole through the error handler (missing: 53, reported with FileName).
// Returns 0 or the error number.
int ReadDataFile(const std::string& name, std::vector<std::string>& lines) {
  G.diag.FileName = name;
  int err = 0;
  const bool ok = Guarded([&] {
    err = platform::ReadLines(name, lines);
    return err;
  });
  if (ok) return 0;
  lines.clear();
  return err != 0 ? err : platform::ErrDeviceIo;
}

// Prints a line at the text cursor, as the plain screen output of the loader.
void PrintText(std::string_view text) {
  platform::Screen().PrintLine(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pure helpers

namespace map {

MapPoint DecodeMapPoint(std::string_view group, float vScale) {
  const int c1 = text::CharAt(group, 1);
  const int c2 = text::CharAt(group, 2);
  const int c3 = text::CharAt(group, static_cast<int>(group.size()));
  const int hi = (c3 - 27) / 8;  // the integer part, toward zero
  const int lo = c3 - 8 * hi - 27;
  MapPoint p;
  p.X = ToMapUnit(16 * c1 + hi - 432);
  p.Y = ToMapUnit(static_cast<float>(8 * c2 + lo - 216) * vScale);
  return p;
}

std::string NormalizeMapPath(std::string_view name, std::string_view directory, std::string_view extension) {
  std::string path(name);
  if (!path.empty() && text::InStr(3, path, ".") == 0) path += "." + std::string(extension);
  const bool asGiven =
      text::Mid(path, 2, 1) == ":" || text::StartsWith(path, "\\") || text::StartsWith(path, "..");
  if (!asGiven) path = std::string(directory) + "\\" + path;
  return path;
}

float ListDefaultRange(float r) {
  if (!(r > 0) || !std::isfinite(r)) return 8192;
  const float power = std::floor(std::log(r) / std::log(2.0f) + 0.000001f);
  return std::exp2(std::clamp(power, -5.0f, 13.0f));
}

bool EntryCoversView(const MapListEntry& entry, float lat, float lon, float range, float cosCenterLat) {
  return std::fabs(lon - entry.Lon) * 45 * cosCenterLat + range < entry.Range &&
         std::fabs(lat - entry.Lat) * 60 + range < entry.Range;
}

void ParseMapList(const std::vector<std::string>& lines, MapState& m) {
  m.MapListEntries = {};
  m.MapListCount = 0;
  m.MapListIsDefault = false;
  m.MapListDefaultLat = m.MapListDefaultLon = 0;
  m.MapListDefaultRange = ListDefaultRange(0);
  ItemReader in(lines);

  in.Number(m.MapListDefaultLat);
  if (text::InStr(in.RestOfLine(), "DEFAULT") > 14) m.MapListIsDefault = true;
  in.Number(m.MapListDefaultLon);
  in.RestOfLine();
  float r = 0;
  in.Number(r);
  in.RestOfLine();
  m.MapListDefaultRange = ListDefaultRange(r);
  float ignored = 0;
  in.Number(ignored);
  in.RestOfLine();

  while (!in.AtEnd() && in.RestOfLine() != "* BEGIN *") {
  }

  int i = 1;
  while (i <= MaxMaps && !in.AtEnd()) {
    std::string name;
    if (!in.Text(name)) break;
    MapListEntry& e = m.MapListEntries[i];
    e = MapListEntry{};
    e.Name = name;
    if (in.Number(e.Lat) && in.Number(e.Lon)) in.Number(e.Range);
    in.RestOfLine();
    const char first = e.Name.At(1);
    if (static_cast<unsigned char>(first) > ' ' && first != '*') {
      m.MapListCount = i;
      ++i;
    }
  }
  if (i <= MaxMaps) m.MapListEntries[i] = MapListEntry{};  // a trailing comment leaves nothing behind
}

std::string ParseMapFile(const std::vector<std::string>& lines, MapSlot& slot, float vScale) {
  slot.CenterLat = slot.CenterLon = 0;
  slot.UnitsPerDegree = 0;
  slot.PointCount = slot.LabelCount = 0;
  slot.X.fill(0);
  slot.Y.fill(0);
  slot.LabelNames.fill(LabelName{});
  slot.LabelLat.fill(0);
  slot.LabelLon.fill(0);
  slot.LabelMaxRange.fill(0);

  ItemReader in(lines);
  in.Number(slot.CenterLat);
  in.RestOfLine();
  in.Number(slot.CenterLon);
  in.RestOfLine();
  in.Number(slot.UnitsPerDegree);
  in.RestOfLine();
  // A map without a usable scale is read at the start-up scale rather than dividing by nothing.
  if (!(slot.UnitsPerDegree > 0)) slot.UnitsPerDegree = 600;
  for (int k = 0; k < 4; ++k) {
    double ignored;
    in.Number(ignored);
    in.RestOfLine();
  }
  const std::string format = in.RestOfLine();
  const bool compressed = format == "Compressed";
  const bool lineFormat = format == "LineFormat";

  PointWriter out(slot);
  while (!in.AtEnd()) {
    int penUp = 0;            // index of the pen-up this record stored, 0 none (slot full)
    bool labelsMark = false;  // the record asks for the labels after its class line
    if (compressed) {
      const std::string line = in.RestOfLine();
      if (line == " 0,0" || line == " 0,-1") {
        penUp = out.Add(0, 0);
        labelsMark = line == " 0,-1";
      } else {
        if (line.size() < 3) continue;  // a short line holds no point
        const MapPoint p = DecodeMapPoint(line, vScale);
        const int at = out.Add(p.X, p.Y);
        if (p.X != 0) continue;
        penUp = at;
      }
    } else if (lineFormat) {
      double cls;
      if (!in.Number(cls)) break;
      const int16_t featureClass = ToMapUnit(cls);
      out.Add(0, featureClass);
      const std::string groups = in.RestOfLine();
      if (featureClass == -1) {
        ReadLabels(in, slot);
        break;
      }
      for (size_t g = 0; g + 3 <= groups.size(); g += 3) {
        const MapPoint p = DecodeMapPoint(std::string_view(groups).substr(g, 3), vScale);
        out.Add(p.X, p.Y);
      }
      continue;
    } else {
      double x, y = 0;
      if (!in.Number(x)) break;
      in.Number(y);
      const int16_t px = ToMapUnit(x);
      const int at = out.Add(px, ToMapUnit(y * vScale));
      if (px == 0) penUp = at;
      labelsMark = y == -1;
      if (px != 0) continue;
    }
    // After a pen-up: its class line, then the labels when the record asked for them.
    if (in.AtEnd()) break;
    double cls = 0;
    in.Number(cls);
    in.RestOfLine();
    if (penUp != 0) out.SetY(penUp, ToMapUnit(cls));
    if (labelsMark) {
      ReadLabels(in, slot);
      break;
    }
  }
  slot.PointCount = out.Count();
  return format;
}

}  // namespace map

// ---------------------------------------------------------------------------------------------
// Routines on the global state

namespace {

// Takes the lines of a map list as the one in use.
void UseMapList(const std::vector<std::string>& lines) {
  MapState& m = G.map;
  map::ParseMapList(lines, m);
  // Saved view 1 (the "1" key) is the list's default view.
  G.set.MapPresetLat[1] = m.MapListDefaultLat;
  G.set.MapPresetLon[1] = m.MapListDefaultLon;
  G.set.MapPresetRange[1] = m.MapListDefaultRange;
  if (m.MapListCount >= MapListWarnCount) {
    ClearScreen();
    platform::Screen().PrintAt(12, 25, "Too many MAPS in MAPLIST.map");
    WaitSeconds(4);
  }
  if (G.map.UseListDefaultView) {
    G.map.UseListDefaultView = false;
    G.set.CenterLat = m.MapListDefaultLat;
    G.set.CenterLon = m.MapListDefaultLon;
    G.set.ViewRange = m.MapListDefaultRange;
  } else {
    ShowWarning(" Hit HOME to redraw map at new MAPLIST default  or ESC to return cursor here. ");
  }
}

// The host path of a file of the station directory, for a message on standard error.
std::string HostPath(const std::string& dosName) {
  const std::string path = platform::ResolveName(dosName);
  return path.empty() ? dosName : path;
}

// Ends the program because no map can be drawn: the screen says so in a line, standard error
// (once the terminal is restored) says why in full.
[[noreturn]] void NoMapAtAll(const std::string& shortWhy, const std::string& why) {
  platform::Screen().PrintAt(G.scr.ScreenRows - 1, 1, text::Pad("Can't find MAPS!  " + shortWhy, 80));
  throw QuitProgram{1, "Can't find MAPS! " + why};
}

// A station that has no map list at all (its configuration names one that is not there): the
// fallback list, else any list in MAPLISTS, in name order; the one loaded becomes the list in use.
// Without any, the program cannot draw a map and ends saying so.
void LoadFallbackMapList(const std::string& missingExt) {
  std::vector<std::string> exts = {G.set.MapListExt};
  for (const std::string& name : platform::ListFiles("MAPLISTS\\MAPLIST.*")) {
    const std::string ext = text::UCase(name.substr(std::string("MAPLIST.").size()));
    if (!ext.empty() && ext != exts.front()) exts.push_back(ext);
  }
  for (const std::string& ext : exts) {
    std::vector<std::string> lines;
    if (platform::ReadLines("MAPLISTS\\MAPLIST." + ext, lines) != 0) continue;
    G.set.MapListExt = ext;
    UseMapList(lines);
    return;
  }
  NoMapAtAll("no map list in MAPLISTS",
             "no map list could be read: looked for " + HostPath("MAPLISTS\\MAPLIST." + missingExt) + " and " +
                 HostPath("MAPLISTS\\MAPLIST.USA") + ", and " + HostPath("MAPLISTS") +
                 " holds no other");
}

}  // namespace

void LoadMapList() {
  MapState& m = G.map;
  G.diag.LastErrorCode = 0;
  std::vector<std::string> lines;
  const std::string ext = G.set.MapListExt;
  const int err = ReadDataFile("MAPLISTS\\MAPLIST." + ext, lines);
  if (err == platform::ErrFileNotFound) {
    if (G.set.CenterLat != 0 || G.set.CenterLon != 0) {
      ClearScreen();
      PrintText("FILE NOT FOUND");
      G.set.MapListExt = "USA";
      // With a list in use (the operator named another one) that list stands. With none yet (a
      // configuration naming a list that is not there) the fallback is loaded: left without a list,
      // the station found no map and ended.
      if (m.MapListCount == 0) LoadFallbackMapList(ext);
      return;
    }
    ClearScreen();
    const std::string why = "Can't run without MAPLIST." + ext + "!";
    PrintText(why);
    // The screen goes with the terminal at once: the reason is told again after it is restored.
    throw QuitProgram{1, why + " (no file " + HostPath("MAPLISTS\\MAPLIST." + ext) + ")"};
  }
  if (err != 0) {
    ShowWarning("Can't find MAP or MAPS directory");
    return;
  }
  UseMapList(lines);
}

void ChooseMap() {
  MapState& m = G.map;
  G.scr.DisplayMode = " MP";
  G.view.CosCenterLat = std::cos(G.set.CenterLat / 57.296f);
  if (m.LockedSlot >= 0) return;
  m.BestMap = 1;
  const int count = std::min(m.MapListCount, MaxMaps);
  for (int i = 1; i <= count; ++i) {
    if (map::EntryCoversView(m.MapListEntries[i], G.set.CenterLat, G.set.CenterLon, G.set.ViewRange,
                             G.view.CosCenterLat)) {
      m.PreviousBestMap = m.BestMap;
      m.BestMap = i;
    }
  }
}

namespace {

// The list entry BestMap names (entry 1 when BestMap is out of the list's range).
const MapListEntry& BestEntry() {
  const int i = (G.map.BestMap >= 0 && G.map.BestMap <= MaxMaps) ? G.map.BestMap : 1;
  return G.map.MapListEntries[i];
}

std::string BestMapPath() {
  return map::NormalizeMapPath(BestEntry().Name.Trimmed(), "MAPS", "MAP");
}

}  // namespace

void EnsureMapLoaded() {
  MapState& m = G.map;
  const int before = m.CurrentSlot;
  m.CurrentSlot = -1;
  const std::string path = BestMapPath();
  for (int s = 0; s < MapSlotCount; ++s)
    if (!m.Slots[s].OpenedPath.empty() && m.Slots[s].OpenedPath == path) m.CurrentSlot = s;
  if (m.CurrentSlot != before && !m.BordersMode) G.view.ReferenceRange = G.set.ViewRange;
  if (m.CurrentSlot == -1) LoadMapIntoSlot();
  if (m.AnyMapLoaded) return;
  // No map has ever loaded: any other map of the list is drawn rather than none (as slot 0 is shown
  // when the chosen map is missing). Only when none of them is there does the station end, telling
  // why (the installation hint of old is not true here: the maps come with the station directory).
  const int chosen = m.BestMap;
  const int count = std::min(m.MapListCount, MaxMaps);
  for (int i = 1; i <= count && !m.AnyMapLoaded; ++i) {
    m.BestMap = i;
    if (i != chosen && platform::FileExists(BestMapPath())) LoadMapIntoSlot();
  }
  m.BestMap = chosen;
  if (m.AnyMapLoaded) return;
  const std::string list = "MAPLISTS\\MAPLIST." + G.set.MapListExt;
  if (count == 0)
    NoMapAtAll("MAPLIST." + G.set.MapListExt + " lists no maps", HostPath(list) + " lists no maps");
  NoMapAtAll("no map of MAPLIST." + G.set.MapListExt + " is in MAPS",
             "none of the " + std::to_string(count) + " maps that " + HostPath(list) +
                 " lists could be read" + " (looked for " + HostPath(path) + " first)");
}

void LoadMapIntoSlot() {
  MapState& m = G.map;
  // Both slots filled: the least used one (the lower index on a tie) is overwritten, whatever
  // the counts have grown to, and every count starts again.
  if (m.NextLoadSlot > MapSlotCount - 1 || m.NextLoadSlot < 0) {
    int least = 0;
    for (int s = 1; s < MapSlotCount; ++s)
      if (m.Slots[s].UseCount < m.Slots[least].UseCount) least = s;
    m.NextLoadSlot = least;
    for (MapSlot& s : m.Slots) s.UseCount = 1;
  }
  const int slotIndex = m.NextLoadSlot;
  const std::string name(BestEntry().Name.Trimmed());
  const std::string path = BestMapPath();

  ShowWarning("Spinning up disk...");
  std::vector<std::string> lines;
  const int err = ReadDataFile(path, lines);
  if (err == platform::ErrFileNotFound) {
    G.diag.LastErrorCode = 0;
    m.CurrentSlot = 0;
    WaitSeconds(1);
    return;
  }
  if (err != 0) {
    // The redraw then shows slot 0, as for a missing file, instead of a slot that does not exist.
    m.CurrentSlot = 0;
    ShowWarning("Maps or MAPS directory not found!");
    return;
  }
  m.AnyMapLoaded = true;
  MapSlot& slot = m.Slots[slotIndex];
  const std::string format = map::ParseMapFile(lines, slot, G.view.VScale);
  ShowWarning("***  LOADING (" + name + ")  INTO RAM.  FORMAT is " + format);
  slot.FileName = text::Mid(path, 6);
  slot.OpenedPath = path;
  m.CurrentSlot = slotIndex;
  m.NextLoadSlot = slotIndex + 1;
}

void ToggleMapLock() {
  G.map.LockedSlot = G.map.LockedSlot >= 0 ? -1 : G.map.CurrentSlot;
}

}  // namespace kelm
