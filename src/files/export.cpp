// The GPX and KML export (see export.h).
#include "files/export.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include "core/errors.h"
#include "core/state.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "files/backup.h"
#include "map/symbol_chart.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// A double, so dividing a moment by it keeps the fraction and the callers floor the result
// themselves. Unix time has no leap seconds, so every day has this length.
constexpr double Day = 86400;
constexpr double MetresPerFoot = 0.3048;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
long DaysFromCivil(long y, int m, int d) {
  // The year is counted from March, which puts the leap day at its end: January and February
  // belong to the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
  // 135080; 4 * 146097 + 135080 - 719468 gives 0.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to make the era round down
  // and keep yoe within 0 to 399.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}
void CivilFromDays(long z, long& y, int& m, int& d) {
  // Undoes the shift of DaysFromCivil, so the two must keep the same constant and the same
  // March-based year. For day 0, era is 4, doe 135080, yoe 369, doy 306 and mp 10, which comes
  // back as day 1, month 1, year 1970.
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}
// Expects a month from 1 to 12, since it indexes the table unchecked. 2000 is a leap year and 1900
// is not.
int DaysInMonth(long y, int m) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// «YYYY-MM-DDTHH:MM:SSZ» of a moment.
std::string IsoTime(double epoch) {
  // Rounding to whole seconds comes before the split, so 59.7 seconds carries into the next minute
  // and never prints as 60. Flooring the days keeps the rest of the day non-negative before 1970:
  // -1 gives day -1 and 86399 seconds, 1969-12-31T23:59:59Z. NaN must be filtered out by the
  // caller.
  const double whole = std::floor(epoch + 0.5);
  const long days = long(std::floor(whole / Day));
  const long secs = long(whole - double(days) * Day);
  long y;
  int m, d;
  CivilFromDays(days, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04ld-%02d-%02dT%02ld:%02ld:%02ldZ", y, m, d, secs / 3600, secs / 60 % 60,
                secs % 60);
  return buf;
}

// Six decimals resolve about 0.1 m on the ground.
std::string Degrees(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", x);
  return buf;
}
std::string Metres(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", x);
  return buf;
}

// A row as the station keeps it: the older, longer layout of some files (a "." in column 30)
// is brought to the current one, as the replay does.
std::string CurrentLayout(std::string_view row) {
  // Keeps columns 1 to 10 and drops 11 to 17, so the old column 18 becomes column 11. It must run
  // before any Col... constant is applied to the row.
  if (text::CharAt(row, 30) == '.') return text::Left(row, 10) + text::Mid(row, 18);
  return std::string(row);
}

// The height a comment gives («/A=» and six digits of feet), NaN when it gives none.
double HeightOf(std::string_view comment) {
  const size_t at = comment.find("/A=");
  // The three characters of the tag and the six digits need nine in all; a comment cut short
  // counts as having no height.
  if (at == std::string_view::npos || at + 9 > comment.size()) return NAN;
  const std::string digits(comment.substr(at + 3, 6));
  // A minus is accepted only as the first of the six characters, so at least five digits remain
  // and the conversion below cannot fail. "/A=001000" gives 1000 feet, 304.8 m.
  if (digits.find_first_not_of("-0123456789") != std::string::npos || digits.find('-', 1) != std::string::npos)
    return NAN;
  return double(std::stol(digits)) * MetresPerFoot;
}

// The point of a row; false when the row holds no position or no time.
bool RowPoint(std::string_view row, double reference, float timeZone, ExportPoint& p) {
  if (row.size() < size_t(ColSymbol) || text::MidView(row, ColPosition, 18) == NoPosition) return false;
  const std::string_view position = text::MidView(row, ColPosition, 18);
  if (position.find_first_not_of(" 0123456789.NSEW/\\ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos)
    return false;
  const RowPosition at = RowLatLon(row);
  // Written as negated comparisons so that NaN, for which every comparison is false, is rejected
  // too.
  if (!(std::fabs(at.lat) <= 90) || !(std::fabs(at.lon) <= 180)) return false;
  p.lat = at.lat;
  // Zero is handled apart because negating it would give -0.0, printed as "-0.000000".
  p.lon = at.lon == 0 ? 0.0 : -double(at.lon);  // rows keep west positive
  // A stamp that cannot be read leaves NaN here and the row still counts as a point. AddStationRow
  // keeps such a point, AddTrackRow drops it.
  p.time = StampTime(text::MidView(row, ColTime, 7), reference, timeZone);
  p.metres = HeightOf(text::MidView(row, ColComment));
  return true;
}

std::string NameOfSymbol(char table, char code) {
  // The names are loaded at the first symbol that needs one. A symbol without a name is shown as
  // its two characters, table then code.
  if (!G.map.SymbolNamesLoaded) ReadSymbolNames();
  // An overlay character in the table column stands on the alternate table.
  const std::string name = SymbolNameOf(table == '/' ? '/' : '\\', code);
  return name.empty() ? std::string{table, code} : name;
}

// NaN stands for an unknown time: a known time beats it, and it beats nothing. Equal times are not
// later, so the entry already held stays.
bool Later(double a, double b) {
  return std::isnan(b) ? !std::isnan(a) : a > b;
}

// The tracks and stations of the track history files, each read against its own file time.
void AddTrackHistory(ExportSet& set) {
  for (const std::string& name : platform::ListFiles("HSTS\\*.HST")) {
    const std::string dos = "HSTS\\" + name;
    std::vector<std::string> lines;
    // A file that cannot be read is passed over and the others still count.
    if (platform::ReadLines(dos, lines) != 0) continue;
    // The stamps in the rows carry no month or year, so the file's modification time serves as the
    // reference that StampTime completes them from.
    const double when = platform::ModifiedEpoch(dos);
    for (const std::string& line : lines) AddTrackRow(set, line, when, G.set.TimeZone);
  }
}

// The "p," records of a backup file's lines.
void AddBackupStations(ExportSet& set, const std::vector<std::string>& lines, double reference) {
  for (const std::string& line : lines)
    if (line.size() > 2 && line[0] == 'p' && line[1] == ',')
      AddStationRow(set, std::string_view(line).substr(2), reference, G.set.TimeZone);
}

// A file of tagged records ("c,", "p," ...) is a backup; a track file holds station rows, whose
// second character is part of a call.
bool IsBackup(const std::vector<std::string>& lines) {
  // The first line that is not empty decides for the whole file; a file with no such line is
  // treated as a track file and adds nothing.
  for (const std::string& line : lines)
    if (!line.empty()) return line.size() >= 2 && line[1] == ',';
  return false;
}

// ---- The documents ----------------------------------------------------------------------------

void Element(std::string& out, std::string_view indent, std::string_view name, std::string_view content) {
  // Empty content writes no element at all. The content is escaped here, so callers pass raw text;
  // the name is written as it is and must already be valid XML.
  if (content.empty()) return;
  out += std::string(indent) + "<" + std::string(name) + ">" + XmlText(content) + "</" + std::string(name) + ">\n";
}

// Leaves the element open, because a waypoint has more children to add while a track point is
// closed at once; the caller writes the end tag.
std::string GpxPoint(std::string_view tag, const ExportPoint& p, std::string_view indent) {
  std::string out = std::string(indent) + "<" + std::string(tag) + " lat=\"" + Degrees(p.lat) + "\" lon=\"" +
                    Degrees(p.lon) + "\">";
  // The GPX schema fixes the order of the children: ele, time, then name, cmt, desc and sym. The
  // elements added in Gpx have to keep to it.
  if (!std::isnan(p.metres)) out += "<ele>" + Metres(p.metres) + "</ele>";
  if (!std::isnan(p.time)) out += "<time>" + IsoTime(p.time) + "</time>";
  return out;
}

std::string Gpx(const ExportSet& set, std::string_view creator) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"" +
      XmlText(creator) +
      "\" xmlns=\"http://www.topografix.com/GPX/1/1\""
      " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
      " xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n";
  for (const ExportStation& s : set.stations) {
    out += GpxPoint("wpt", s.at, "  ") + "\n";
    Element(out, "    ", "name", s.call);
    Element(out, "    ", "cmt", s.comment);
    Element(out, "    ", "desc", s.comment);
    Element(out, "    ", "sym", s.symbol);
    out += "  </wpt>\n";
  }
  for (const ExportTrack& t : set.tracks) {
    out += "  <trk>\n";
    Element(out, "    ", "name", t.call);
    out += "    <trkseg>\n";
    for (const ExportPoint& p : t.points) out += GpxPoint("trkpt", p, "      ") + "</trkpt>\n";
    out += "    </trkseg>\n  </trk>\n";
  }
  return out + "</gpx>\n";
}

std::string KmlCoordinates(const ExportPoint& p, char separator, bool withHeight) {
  // KML puts longitude before latitude. The separator is a comma in a Point and a space in
  // gx:coord. Ask for the height only when it is known, or "nan" would be written.
  std::string c = Degrees(p.lon) + separator + Degrees(p.lat);
  if (withHeight) c += separator + Metres(p.metres);
  return c;
}

std::string Kml(const ExportSet& set, std::string_view creator) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n"
      "<Document>\n";
  Element(out, "  ", "name", "Stations and tracks");
  Element(out, "  ", "description", "Written by " + std::string(creator));
  out += "  <Folder>\n    <name>Stations</name>\n";
  for (const ExportStation& s : set.stations) {
    out += "    <Placemark>\n";
    Element(out, "      ", "name", s.call);
    Element(out, "      ", "description", s.comment);
    if (!std::isnan(s.at.time)) out += "      <TimeStamp><when>" + IsoTime(s.at.time) + "</when></TimeStamp>\n";
    out += "      <ExtendedData><Data name=\"symbol\"><value>" + XmlText(s.symbol) + "</value></Data></ExtendedData>\n";
    out += "      <Point><coordinates>" + KmlCoordinates(s.at, ',', !std::isnan(s.at.metres)) +
           "</coordinates></Point>\n";
    out += "    </Placemark>\n";
  }
  out += "  </Folder>\n  <Folder>\n    <name>Tracks</name>\n";
  for (const ExportTrack& t : set.tracks) {
    out += "    <Placemark>\n";
    Element(out, "      ", "name", t.call);
    out += "      <gx:Track>\n";
    // Heights only when every point has one: a track's coordinates are all of one form.
    const bool heights =
        std::all_of(t.points.begin(), t.points.end(), [](const ExportPoint& p) { return !std::isnan(p.metres); });
    // Without this mode KML clamps the track to the ground and ignores the heights.
    if (heights) out += "        <altitudeMode>absolute</altitudeMode>\n";
    // A gx:Track pairs the n-th when with the n-th coord, so both loops must run over the same
    // points in the same order. The times need no NaN check because AddTrackRow admits only points
    // with a time.
    for (const ExportPoint& p : t.points) out += "        <when>" + IsoTime(p.time) + "</when>\n";
    for (const ExportPoint& p : t.points)
      out += "        <gx:coord>" + KmlCoordinates(p, ' ', heights) + "</gx:coord>\n";
    out += "      </gx:Track>\n    </Placemark>\n";
  }
  return out + "  </Folder>\n</Document>\n</kml>\n";
}

}  // namespace

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
  const std::string n = text::UCase(name);
  if (n == "GPX") return ExportFormat::Gpx;
  if (n == "KML") return ExportFormat::Kml;
  return std::nullopt;
}

// Completes a seven-character stamp, three two-digit numbers and a form letter, into seconds since
// 1970 in UTC. The reference is a moment near or after the stamp; timeZone is in hours and counts
// only for the local forms. Anything malformed gives NaN.
double StampTime(std::string_view stamp, double reference, float timeZone) {
  if (stamp.size() < 7 || std::isnan(reference)) return NAN;
  auto num = [stamp](size_t at) {
    const char a = stamp[at], b = stamp[at + 1];
    // -1 marks a pair that is not two digits; it is tested before the numbers are used.
    return (a >= '0' && a <= '9' && b >= '0' && b <= '9') ? (a - '0') * 10 + (b - '0') : -1;
  };
  const int first = num(0), second = num(2), third = num(4);
  if (first < 0 || second < 0 || third < 0) return NAN;
  const char form = stamp[6];
  if (form == 'h') {  // «hhmmss» of the reference's day, or of the day before
    if (first > 23 || second > 59 || third > 59) return NAN;
    double t = std::floor(reference / Day) * Day + first * 3600 + second * 60 + third;
    // An hour of tolerance allows for clocks that run ahead. With the reference at 00:30,
    // "234500h" would lie 23 hours ahead and so becomes 23:45 of the day before; at 12:00,
    // "123000h" stays on the same day.
    if (t > reference + 3600) t -= Day;
    return t;
  }
  if (form != 'z' && form != 'Z' && form != '/' && form != ' ') return NAN;
  if (first < 1 || first > 31 || second > 23 || third > 59) return NAN;
  // Forms "/" and blank are local time. With a time zone of -5 the offset is -18000, so 12:00 on
  // the stamp is returned as 17:00 UTC.
  const double offset = (form == 'z' || form == 'Z') ? 0 : double(timeZone) * 3600;
  const double local = reference + offset;  // the reference on the stamp's clock
  long y;
  int m, d;
  CivilFromDays(long(std::floor(local / Day)), y, m, d);
  // This month, or the latest month before it that has the day.
  for (int back = 0; back < 14; ++back) {
    if (first <= DaysInMonth(y, m)) {
      const double t = double(DaysFromCivil(y, m, first)) * Day + second * 3600 + third * 60;
      // A stamp up to one day ahead of the reference is still accepted. For day 30 against a
      // reference of 5 March 2023, March lies too far ahead, February has no such day, and 30
      // January is taken.
      if (t <= local + Day) return t - offset;
    }
    if (--m == 0) m = 12, --y;
  }
  return NAN;
}

void AddStationRow(ExportSet& set, std::string_view rowIn, double reference, float timeZone) {
  const std::string row = CurrentLayout(rowIn);
  const std::string call = text::Trim(text::Mid(row, 1, 9));
  ExportPoint p;
  // Rows without a call, of kind "_" or without a usable position are left out. An unknown time is
  // no reason to drop a station.
  if (call.empty() || text::CharAt(row, ColKind) == '_' || !RowPoint(row, reference, timeZone, p)) return;
  ExportStation s{call, NameOfSymbol(text::CharAt(row, ColTable), text::CharAt(row, ColSymbol)),
                  text::Trim(text::Mid(row, ColComment)), p};
  // Each call is held once: a later row replaces the entry in its place, so stations keep the
  // order in which their calls first appeared.
  for (ExportStation& had : set.stations) {
    if (had.call != call) continue;
    if (Later(p.time, had.at.time)) had = std::move(s);
    return;
  }
  set.stations.push_back(std::move(s));
}

void AddTrackRow(ExportSet& set, std::string_view rowIn, double reference, float timeZone) {
  const std::string row = CurrentLayout(rowIn);
  const std::string call = text::Trim(text::Mid(row, 1, 9));
  ExportPoint p;
  // A time is required here, unlike for stations: FinishTracks sorts by it, which NaN would upset,
  // and the KML track writes it for each point.
  if (call.empty() || !RowPoint(row, reference, timeZone, p) || std::isnan(p.time)) return;
  for (ExportTrack& t : set.tracks)
    if (t.call == call) return t.points.push_back(p);
  set.tracks.push_back(ExportTrack{call, {p}});
}

void FinishTracks(ExportSet& set) {
  for (ExportTrack& t : set.tracks) {
    // The height is not part of the key. Of points alike in time and place, the stable sort keeps
    // the one added first in front, and that one survives.
    auto key = [](const ExportPoint& p) { return std::tie(p.time, p.lat, p.lon); };
    std::stable_sort(t.points.begin(), t.points.end(),
                     [&](const ExportPoint& a, const ExportPoint& b) { return key(a) < key(b); });
    // Only neighbours are compared, so the sort has to come first. It removes the points that both
    // a history file and the track memory hold.
    t.points.erase(std::unique(t.points.begin(), t.points.end(),
                               [&](const ExportPoint& a, const ExportPoint& b) { return key(a) == key(b); }),
                   t.points.end());
  }
}

ExportSet StationDirectoryExport() {
  ExportSet set;
  const std::string backup = "BAKS\\BACKUP.BK";
  std::vector<std::string> lines;
  // A backup that cannot be read is no error: the export then holds the tracks alone.
  if (platform::ReadLines(backup, lines) == 0) AddBackupStations(set, lines, platform::ModifiedEpoch(backup));
  AddTrackHistory(set);
  FinishTracks(set);
  return set;
}

ExportSet RunningStationExport() {
  ExportSet set;
  const double now = platform::EpochNow();
  const auto& d = G.dec;
  // StationTop is the last index in use, and entry 0 is included. The rows are live, so the
  // present moment is their reference.
  for (int i = 0; i <= d.StationTop; ++i) AddStationRow(set, d.StationLine[size_t(i)].View(), now, G.set.TimeZone);
  AddTrackHistory(set);
  // Track rows start at 1, and the second bound keeps the index inside the table whatever the
  // count says.
  for (int i = 1; i <= d.TrackCount && i < TrackRowCount; ++i)
    AddTrackRow(set, d.TrackMemory[size_t(i)].View(), now, G.set.TimeZone);
  FinishTracks(set);
  return set;
}

// Returns an empty string on success, otherwise the message. It stops at the first unreadable
// file; rows of the files before it are then already in the set, but unsorted and with their
// duplicates.
std::string ExportFromFiles(const std::vector<std::string>& hostPaths, ExportSet& set) {
  for (const std::string& path : hostPaths) {
    std::vector<std::string> lines;
    if (const int err = platform::ReadLines(path, lines, true); err != 0)
      return "cannot read " + path + ": " + FailureText(err);
    const double when = platform::ModifiedEpoch(path, true);
    if (IsBackup(lines)) {
      AddBackupStations(set, lines, when);
    } else {
      for (const std::string& line : lines) AddTrackRow(set, line, when, G.set.TimeZone);
    }
  }
  // Done once after all files, so a call that appears in several of them gets one merged track in
  // time order.
  FinishTracks(set);
  return "";
}

std::string ExportDocument(const ExportSet& set, ExportFormat format, std::string_view creator) {
  // Whatever is not Gpx is written as KML, so a new format needs its own branch here.
  return format == ExportFormat::Gpx ? Gpx(set, creator) : Kml(set, creator);
}

std::string XmlText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '\t': out += ' '; break;
        default:
          // Line feeds and carriage returns are among the dropped controls, so the result stays on
          // one line.
          if (c >= 0x20 && c != 0x7f) out += char(c);  // other controls: dropped
      }
      continue;
    }
    // A UTF-8 sequence: its length from the lead byte, then continuation bytes, no overlong form,
    // no surrogate, nothing past U+10FFFF, and not U+FFFE or U+FFFF (XML 1.0 forbids them).
    const int len = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    char32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
    bool valid = len > 0 && i + size_t(len) <= s.size();
    for (int k = 1; valid && k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      valid = (cc & 0xC0) == 0x80;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (valid) {
      // The smallest code point that needs this length; anything below it is an overlong form.
      const char32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
      valid = cp >= least && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
    }
    if (valid) {
      if (cp >= 0xA0) out.append(s.substr(i, size_t(len)));  // (U+0080-U+009F are controls: dropped)
      i += size_t(len);
      continue;
    }
    // Not UTF-8: the Latin-1 character of the byte (128-159 are controls there too: dropped).
    if (c >= 0xA0) {
      // Writes the two-byte UTF-8 form: E9 becomes C3 A9. Only this one byte is consumed, so what
      // follows a broken sequence is read afresh and no plain letter after it is lost.
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
    ++i;
  }
  return out;
}

void ExportMenuItem() {
  std::string key;
  AskKey(key, "EXPORT stations and tracks:  Gpx (GPS and map programs),  Kml (globes)");
  if (key != "G" && key != "K") return;
  const ExportFormat format = key == "G" ? ExportFormat::Gpx : ExportFormat::Kml;
  const std::string ext = key == "G" ? "GPX" : "KML";
  const std::string proposed = "EXPORT." + ext;
  // Goes in holding the prompt and is read back after the question as the text typed; the answer
  // itself serves only to tell an empty reply, which takes the proposed name.
  std::string answer, typed = "Enter file name or full path [" + proposed + "]";
  float unused = 0;
  if (!AskLine(answer, unused, typed)) return;  // Esc: nothing exported
  // As typed: a full path keeps its case; a plain name goes into the station directory.
  std::string name = answer.empty() ? proposed : text::Trim(typed);
  name = CompleteFileName(name, "", ext);
  G.diag.LastOperation = "Export";
  G.diag.FileName = name;
  const ExportSet set = RunningStationExport();
  // The whole document is built in memory before the file is touched.
  const std::string document = ExportDocument(set, format, std::string("kelm ") + KELM_VERSION);
  if (!Guarded([&] { return platform::WriteFileAtomic(name, document, IsFullPath(name)); })) {
    ShowOnQuestionLine("Export NOT written (" + FailureText(G.diag.LastErrorCode) + "): " + name);
    return;
  }
  ShowOnQuestionLine("Exported " + std::to_string(set.stations.size()) + " stations and " +
                     std::to_string(set.tracks.size()) + " tracks to " + name);
}

}  // namespace kelm
