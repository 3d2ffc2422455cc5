// The NMEA sentence handler (see nmea.h), in two steps: ParseNmea reads one sentence's fields into a
// record and touches nothing else; HandleNmea applies the record to the own row or a heard
// station's row, in the station-row layout (call, a blank, "@ddhhmmz", the position text, the
// symbol code, course/speed, the source tag, the fix tag and the altitude), with what the read so
// far has taken (a position, a course), the clock lock, the NMEA log and the row's way into the
// table. The own GPS and raw "$" packets heard from other stations take the same steps.
//
// Everything here may come from the air or from a noisy serial line, so every field is checked
// before it lands in a row: a position is taken only when its four fields have the form and the
// range of a position, times, courses, speeds and altitudes only when they are numbers.
#include "gps/nmea.h"

#include <cmath>
#include <cstdio>

#include "core/display_mode.h"
#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "gps/gps_state.h"
#include "gps/nmea_log.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "serial/hsp_switch.h"
#include "text/text.h"
#include "ui/morse.h"
#include "ui/prompts.h"

namespace kelm {

namespace {

// The conversions of the NMEA units into the row's: metres to feet (the altitude), knots to miles
// and miles to kilometres an hour (the speed shown under the clock).
constexpr double FeetPerMetre = 3.2804;
constexpr float MphPerKnot = 1.151f;
constexpr float KphPerMph = 1.609f;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// A number field: optional sign, digits, optional decimals. `value` gets it.
bool NumberField(std::string_view s, double& value) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const size_t digitsFrom = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  bool any = i > digitsFrom;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const size_t decimalsFrom = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    any = any || i > decimalsFrom;
  }
  if (!any || i != s.size() || s.size() > 12) return false;
  value = text::Val(s);
  return std::isfinite(value);
}

// «ddmm.mm» (width 4) or «dddmm.mm» (width 5) with at least two decimals, within `maxDegrees`.
bool AngleField(std::string_view s, int width, int maxDegrees) {
  if (int(s.size()) < width + 3) return false;
  if (!AllDigits(s.substr(0, size_t(width))) || s[size_t(width)] != '.' ||
      !AllDigits(s.substr(size_t(width) + 1)))
    return false;
  const double degrees = text::Val(s.substr(0, size_t(width - 2)));
  const double minutes = text::Val(s.substr(size_t(width - 2)));
  return degrees <= maxDegrees && minutes < 60 && degrees * 60 + minutes <= maxDegrees * 60.0;
}

// A course or speed field as three digits, "" when it is not a number: the integer part for the
// own GPS, the nearest whole number for a station heard (its row is all anyone will know of it,
// and cutting moves every course and speed down). (Receivers differ in how many digits they put
// before the point; the row always has three.)
std::string ThreeDigitField(std::string_view s, bool rounded) {
  double v = 0;
  if (!NumberField(s, v) || v < 0) return "";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", int(std::fmin(rounded ? std::floor(v + 0.5) : std::floor(v), 999)));
  return buf;
}

// "ccc/sss"; a heard station that moves with a course that rounds to 0 is going due north, 360,
// since the row's 000 means no course.
std::string CourseSpeed(const std::string& course, const std::string& speed, bool heard) {
  return (heard && course == "000" && speed != "000" ? "360" : course) + "/" + speed;
}

// A heard station's latitude («ddmm.mmmm», `width` 4) or longitude («dddmm.mmmm», 5) rounded to the
// hundredths of a minute the row holds, carried into the minutes and degrees (4807.038 is
// 4807.04, 4959.996 is 5000.00). The field is a sound angle (AngleField).
std::string RoundedAngle(std::string_view field, int width) {
  const size_t point = size_t(width);
  long total =
      long(text::Val(field.substr(0, point - 2))) * 6000 + long(text::Val(field.substr(point - 2, 2))) * 100;
  const std::string_view decimals = field.substr(point + 1);
  total += (decimals[0] - '0') * 10 + (decimals[1] - '0');
  if (decimals.size() > 2 && decimals[2] >= '5') ++total;  // half up, from the third decimal
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*ld%02ld.%02ld", width - 2, total / 6000, total % 6000 / 100,
                total % 100);
  return buf;
}

// "/A=" + the integer part of an altitude in feet, as six digits (a leading "-" below sea level).
std::string AltitudeOf(double feet) {
  return AltitudeText(long(std::fmax(-99999, std::fmin(999999, std::trunc(feet)))));
}

// The text of a sentence as it may stand in a file: control characters become ".".
std::string Printable(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '.';
  return out;
}

// Sets the station clock's minutes and seconds to the GPS time `hhmmss`, keeping its hour. The
// clock is the station's own: only its offset changes, never the host's clock.
void LockClockTo(std::string_view field) {
  const double minute = text::Val(field.substr(2, 2));
  const double second = text::Val(field.substr(4));
  if (minute > 59 || second >= 61) return;
  const platform::CivilTime t = platform::LocalNow();
  double delta = (minute * 60 + second) - (t.minute * 60 + t.second + t.fraction);
  // Across the hour the other hour is meant: a clock a few seconds fast at 10:59:58 against a GPS
  // at xx:00:01 goes to 11:00:01, not back to 10:00:01.
  if (delta > 3000) delta -= 3600;
  if (delta < -3000) delta += 3600;
  platform::SetClockOffset(platform::ClockOffset() + delta);
  ShowMessage("* PC now locked to GPS mins *");
  PlayMorse("OK");
  G.gps.ClockLockRequest = false;
}

// Moves to the next field and returns it; an empty or missing field gives "" (only the fields a
// sentence type uses count: receivers leave the others empty).
// Moves `pos` to the first column after the next comma (see NextNmeaField); `noComma` notes a
// field looked for past the last comma.
void FieldAfter(std::string_view line, int& pos, bool& error, bool& noComma) {
  const int length = int(line.size());
  if (pos < 0 || pos > length) {
    error = true;
    pos = length + 1;
    return;
  }
  // From the field's own first column: an empty field starts on the comma that ends it.
  const int comma = text::InStr(pos < 1 ? 1 : pos, line, ",");
  if (comma == 0) {
    error = true;
    noComma = true;
    pos = length + 1;
    return;
  }
  pos = comma + 1;
  const int next = text::CharAt(line, pos);
  if (next == ',' || next == '*' || next == 0 || next == '\r' || next == '\n') error = true;
}

// The fields of one sentence, read in order from the "$".
struct FieldReader {
  std::string_view line;
  int pos;
  bool noComma = false;

  // Moves to the next field and returns it; an empty or missing field gives "" (only the fields a
  // sentence type uses count: receivers leave the others empty).
  std::string_view Next() {
    bool ignored = false;
    FieldAfter(line, pos, ignored, noComma);
    return NmeaFieldAt(line, pos);
  }
  // Moves to the next field; true when it is missing or empty.
  bool Skip() {
    bool error = false;
    FieldAfter(line, pos, error, noComma);
    return error;
  }
  // The altitude in the field at `pos` and its unit in the next: feet as text ("/A=nnnnnn"), ""
  // when it is no number.
  std::string AltitudeHere() const {
    double altitude = 0;
    if (!NumberField(NmeaFieldAt(line, pos), altitude)) return "";
    const int unitAt = pos + int(NmeaFieldAt(line, pos).size()) + 1;
    if (text::UCase(text::MidView(line, unitAt, 1)) == "M") altitude *= FeetPerMetre;
    return AltitudeOf(altitude);
  }
  // The four fields latitude, N/S, longitude, E/W as the 18-character position text (table
  // character `table`); `bad` when one is missing or they are not a position. The own GPS's
  // minutes are cut after the second decimal, a heard station's are `rounded`.
  std::string LatLon(char table, bool& bad, bool rounded) {
    bool missing = false;
    FieldAfter(line, pos, missing, noComma);
    const std::string_view lat = NmeaFieldAt(line, pos);
    FieldAfter(line, pos, missing, noComma);
    const std::string ns = text::UCase(NmeaFieldAt(line, pos));
    FieldAfter(line, pos, missing, noComma);
    const std::string_view lon = NmeaFieldAt(line, pos);
    FieldAfter(line, pos, missing, noComma);
    const std::string ew = text::UCase(NmeaFieldAt(line, pos));
    // Only a well-formed position may move a station: a cut or garbled field is an error too.
    const bool formed = AngleField(lat, 4, 90) && AngleField(lon, 5, 180) && (ns == "N" || ns == "S") &&
                        (ew == "E" || ew == "W");
    bad = missing || !formed;
    if (rounded && !bad) return RoundedAngle(lat, 4) + ns + table + RoundedAngle(lon, 5) + ew;
    return text::Pad(lat, 7).substr(0, 7) + text::Pad(ns, 1).substr(0, 1) + std::string(1, table) +
           text::Pad(lon, 8).substr(0, 8) + text::Pad(ew, 1).substr(0, 1);
  }
  // The time field as "@" + the local day + hhmm + "z" ("*******/" when it is missing or no time
  // of day); `clockField` keeps a whole hhmmss for the clock lock.
  std::string Time(std::string_view localStamp, std::string& clockField) {
    bool error = false;
    FieldAfter(line, pos, error, noComma);
    const std::string_view field = NmeaFieldAt(line, pos);
    if (error || field.size() < 4 || !AllDigits(field.substr(0, 4)) || text::Val(field.substr(0, 2)) > 23 ||
        text::Val(field.substr(2, 2)) > 59)
      return "*******/";
    if (field.size() >= 6 && AllDigits(field.substr(4, 2))) clockField = std::string(field);
    return "@" + text::Left(localStamp, 2) + std::string(field.substr(0, 4)) + "z";
  }
};

}  // namespace

NmeaRecord ParseNmea(std::string_view line, int position, char table, std::string_view localStamp,
                     bool rounded) {
  NmeaRecord s;
  s.checksumFits = NmeaChecksumFits(text::MidView(line, position + 1));
  if (!s.checksumFits) return s;
  s.type = std::string(text::MidView(line, position + 4, 3));
  const bool glb = text::MidView(line, position + 7, 3) == "GLB";
  FieldReader f{line, position + 1};
  if (s.type == "RMZ" || glb) {
    s.kind = NmeaKind::Altitude;
    if (glb) f.pos += 3;
    s.error = f.Skip();
    if (!s.error) s.altitude = f.AltitudeHere();
  } else if (s.type == "GGA") {
    s.kind = NmeaKind::Gga;
    s.time = f.Time(localStamp, s.clockField);
    s.course = "GGA/NUL";
    s.position = f.LatLon(table, s.positionBad, rounded);
    if (s.positionBad) {
      s.fix = "/Bad Lat/Long";
      s.error = true;
    } else {
      f.Skip();                         // fix quality
      if (f.pos > int(line.size())) {  // the sentence ends at the position
        s.fix = "/PACCOMM  3.1";
      } else {
        s.fix = NmeaFieldAt(line, f.pos) == "1" ? "/good GGA FIX" : "/Last gps fix";
        for (int i = 0; i < 3; ++i) f.Next();  // satellites, HDOP, altitude
        s.altitude = f.AltitudeHere();
      }
    }
  } else if (s.type == "GLL") {
    s.kind = NmeaKind::Gll;
    s.loran = text::MidView(line, position + 2, 2) == "LC";
    s.fix = s.loran ? "/Last LOR fix" : "/Last GLL fix";
    s.time = "@" + text::Left(localStamp, 6) + "z";
    s.course = "GLL/NUL";
    s.position = f.LatLon(table, s.positionBad, rounded);
    s.error = s.positionBad;
  } else if (s.type == "VTG") {
    s.kind = NmeaKind::Vtg;
    const std::string course = ThreeDigitField(f.Next(), rounded);
    for (int i = 0; i < 3; ++i) f.Next();
    const std::string speed = ThreeDigitField(f.Next(), rounded);
    s.course = course.empty() || speed.empty() ? "VTG/ERR" : CourseSpeed(course, speed, rounded);
    s.error = s.course == "VTG/ERR";
  } else if (s.type == "RMC") {
    s.kind = NmeaKind::Rmc;
    s.fix = "/good RMC Fix";
    s.time = f.Time(localStamp, s.clockField);
    if (f.Next() == "V") s.fix = "/old RMC fix";
    s.position = f.LatLon(table, s.positionBad, rounded);
    s.error = s.positionBad;
    const std::string speed = ThreeDigitField(f.Next(), rounded);
    const std::string course = ThreeDigitField(f.Next(), rounded);
    s.course = course.empty() || speed.empty() ? "NUL/NUL" : CourseSpeed(course, speed, rounded);
  } else if (s.type == "HDM") {
    s.kind = NmeaKind::Hdm;
    s.heading = ThreeDigitField(f.Next(), false);
    s.error = s.heading.empty();
  }
  s.noComma = f.noComma;
  return s;
}

std::string_view NmeaFieldAt(std::string_view line, int pos) {
  const std::string_view rest = text::MidView(line, pos);
  const size_t end = rest.find_first_of(",*");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

void NextNmeaField(std::string_view line, int& pos, bool& error) {
  bool noComma = false;
  FieldAfter(line, pos, error, noComma);
  if (noComma) G.dec.rx.PacketTag = "NoComma?";
}

std::string NmeaChecksum(std::string_view body) {
  unsigned x = 0;
  for (char c : body) x ^= static_cast<unsigned char>(c);
  static const char hex[] = "0123456789ABCDEF";
  return std::string{hex[(x >> 4) & 15], hex[x & 15]};
}

bool NmeaChecksumFits(std::string_view sentence) {
  const size_t dollar = sentence.find('$');
  const size_t star = sentence.rfind('*');
  if (dollar == std::string_view::npos || star == std::string_view::npos || star < dollar) return true;
  const std::string given = text::UCase(sentence.substr(star + 1, 2));
  auto hex = [](char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); };
  if (given.size() != 2 || !hex(given[0]) || !hex(given[1])) return true;  // no checksum after the "*"
  return given == NmeaChecksum(sentence.substr(dollar + 1, star - dollar - 1));
}

void GpsReadStarts() {
  G.gps.GotPosition = G.gps.GotCourse = false;
  G.gps.NmeaFixComplete = false;
}

bool HandleNmea(std::string_view line, int position, std::string_view call, std::string& workRow) {
  auto& gps = G.gps;
  auto& d = G.dec;
  G.diag.LastOperation = "In NMEA";
  // Whether this sentence changed the own row; a flag left from an earlier sentence never counts.
  gps.NmeaFixChanged = false;
  const bool heard = position > 4;
  const std::string call9 = text::Pad(call, 9);
  // A sentence garbled on the way is dropped whole. (The table character of the row it would
  // change is asked only when it is read.)
  if (!NmeaChecksumFits(text::MidView(line, position + 1))) {
    gps.NmeaError = true;
    G.diag.LastOperation = "Finished NMEA";
    return false;
  }
  const std::string source = heard ? "/raw*" : "/KELM";
  int station = FindStation(call9);
  if (station < 0) {
    AddStation(call9);
    station = d.CurStation;
  }
  d.CurStation = station;
  const bool own = station == 0;
  if (own) {
    // The own row is rebuilt from the table; a new read period starts afresh.
    workRow = d.StationLine[0].Str();
    // A GPS interleaved on the TNC port without a switch: one read per refresh period.
    if (!heard && G.set.GpsPortMode == -1 && G.set.HspMode == 0 &&
        SecondsSince(gps.LastFixTime) > G.set.AuxRefreshSecs)
      gps.GotPosition = gps.GotCourse = false;
  }
  // Each heard packet is a read of its own; the own GPS's read in progress is kept aside.
  const bool ownGotPosition = gps.GotPosition, ownGotCourse = gps.GotCourse;
  if (heard && !own) gps.GotPosition = gps.GotCourse = false;
  workRow = text::Pad(workRow, 80);
  gps.NmeaError = false;

  const char table = text::CharAt(workRow, ColTable) > ' ' ? char(text::CharAt(workRow, ColTable)) : '/';
  // Another station's fix (its packet, or the course line that follows it) is rounded to the row;
  // the own GPS's keeps its cut digits, also when its sentence comes back over the air.
  NmeaRecord s = ParseNmea(line, position, table, TimeStampLocal(), !own);
  const std::string type = s.type;
  gps.LineKind = type + ":";
  // A position sentence counts once per read: the first GGA or GLL gives the read its position
  // (RMC sentences only, for the own GPS, when NmeaSentences asks for them).
  const bool positionKind = s.kind == NmeaKind::Gga || s.kind == NmeaKind::Gll;
  if (positionKind && (gps.GotPosition || (own && G.set.NmeaSentences < 0))) s = NmeaRecord{};
  if (s.noComma) d.rx.PacketTag = "NoComma?";
  bool gotPosition = false;
  bool rowChanged = false;  // the work row was edited in place (course, heading, altitude)

  switch (s.kind) {
    case NmeaKind::Altitude:
      if (!s.altitude.empty()) {
        text::SetMid(workRow, NmeaAltitudeCol, s.altitude);
        rowChanged = true;
      }
      break;
    case NmeaKind::Gga:
    case NmeaKind::Gll:
      // (No pause after the own GPS's position sentence: the read takes the sentences as they
      // come, and a pause here held the keys and every port for 0.2 s each time.)
      gps.GotPosition = true;
      if (s.loran) gps.LineKind = "LOR:";
      if (!s.clockField.empty() && gps.ClockLockRequest) LockClockTo(s.clockField);
      if (s.positionBad) {
        if (s.kind == NmeaKind::Gll) gps.GotPosition = false;
      } else {
        gotPosition = true;
        if (s.kind == NmeaKind::Gga && gps.NmeaLogOpen) NmeaLogWrite(call9, text::MidView(line, position + 1));
      }
      break;
    case NmeaKind::Vtg:
      gps.GotCourse = true;
      text::SetMid(workRow, NmeaCourseCol, s.course);
      rowChanged = true;
      break;
    case NmeaKind::Rmc:
      gps.GotCourse = true;
      gps.FixValid = true;
      if (!s.clockField.empty() && gps.ClockLockRequest) LockClockTo(s.clockField);
      gotPosition = !s.positionBad;
      break;
    case NmeaKind::Hdm:
      if (!s.heading.empty()) {
        text::SetMid(workRow, NmeaCourseCol, s.heading);
        gps.Heading = float(text::Val(s.heading));
        rowChanged = true;
      }
      break;
    case NmeaKind::Other:
      break;
  }
  if (s.positionBad && d.CurStation == 0)
    ShowMessage("BAD NMEA L/L: " + text::Pad(Printable(s.position), 19));
  gps.NmeaError = s.error;

  if (gotPosition) {
    // Each sentence changes only the columns it carries: the receiver's sentences of one fix come
    // one by one, and a row rebuilt from the last of them must keep what the others delivered.
    // A row the same source built from NMEA keeps its altitude when this sentence has none (an RMC
    // after the GGA), and a position sentence keeps the course a VTG or RMC of this read gave it
    // instead of writing its placeholder. (A row of another kind of report keeps nothing: its
    // columns hold a comment.)
    const bool nmeaRow = text::MidView(workRow, NmeaSourceCol, 5) == source;
    if (s.altitude.empty() && nmeaRow && text::MidView(workRow, NmeaAltitudeCol, 3) == "/A=")
      s.altitude = std::string(text::MidView(workRow, NmeaAltitudeCol, 9));
    if (positionKind && nmeaRow && gps.GotCourse) {
      const std::string_view course = text::MidView(workRow, NmeaCourseCol, 7);
      if (course.size() == 7 && course[3] == '/' && AllDigits(course.substr(0, 3)) && AllDigits(course.substr(4)))
        s.course = std::string(course);
    }
    std::string row = call9 + " " + s.time + s.position +
                      std::string(1, char(text::CharAt(workRow, ColSymbol))) + s.course + source +
                      text::Pad(s.fix, 13) + text::Pad(s.altitude, 9);
    if (heard) row[size_t(ColKind - 1)] = '/';
    workRow = text::Pad(row, 80);
    // The assembled row replaces the whole report (an old comment or altitude must not stay).
    workRow[size_t(ColMark - 1)] = '%';
  }

  if (own) {
    const bool courseValid = gps.GotCourse && s.course.size() == 7 && s.course[3] == '/' &&
                             AllDigits(s.course.substr(0, 3)) && AllDigits(s.course.substr(4, 3));
    if (gotPosition) {
      gps.LastFixTime = Now();
      G.dec.OwnPositionUnset = false;
      G.gps.NmeaFixChanged = true;
      ShowStatus("Got good " + type + " fix...");
      if (G.set.GpsOn && gps.GotCourse) ShowStatus("Got complete " + type + " fix...");
    }
    if (rowChanged) G.gps.NmeaFixChanged = true;
    if (heard && G.gps.NmeaFixChanged) {  // the own GPS sentence heard back (the My$ mode)
      d.rx.RowUpdate = workRow;
      d.rx.CommitRowFlag = true;
    }
    if (gps.GotCourse && (gotPosition || gps.GotPosition)) {
      G.gps.NmeaFixComplete = true;
      if (HspSwitchOnGps()) HspSwitch(false);  // the single port goes back to the TNC at once
    }
    if (courseValid) {
      float speed = std::floor(float(text::Val(s.course.substr(4, 3))) * MphPerKnot);
      std::string unit = "MPH ";
      if (G.set.MetricOn) {
        speed = std::floor(speed * KphPerMph);
        unit = "KPH ";
      }
      // The course and speed stand in the map's corner; on a list page that row is its column
      // header, which they would cut.
      if (speed > 0 && OnMapPage())
        platform::Screen().PrintAt(4, 2, s.course.substr(0, 3) + " @" + text::NumText(speed) + unit);
    }
  } else if (!heard) {
    // The second line of a two-line GPS packet: the deferred row is stored now.
    if (rowChanged || gotPosition) d.rx.CommitDeferredFlag = true;
  } else if (gotPosition && !gps.GotCourse) {
    // A heard position may be followed by its course on the next line: the row waits for it
    // (stored after 2.3 s at the latest). A row already waiting for another station goes first.
    if (G.dec.DeferredRow > 0 && G.dec.DeferredRow != station) {
      d.rx.ExtraRow = G.dec.DeferredRow;
      d.rx.ExtraRowText = G.dec.DeferredRowText;
    }
    G.dec.DeferredRow = station;
    G.dec.DeferredRowText = workRow;
    G.dec.DeferredRowTime = std::fmax(Now(), 0.001f);
    G.dec.NmeaPartialFix = true;
    d.rx.PacketTag = gps.LineKind;
  } else if (gotPosition || rowChanged) {
    d.rx.RowUpdate = workRow;
    d.rx.CommitRowFlag = true;
    d.rx.PacketTag = gps.LineKind;
  }
  if (heard && !own) {
    gps.GotPosition = ownGotPosition;
    gps.GotCourse = ownGotCourse;
  }
  G.diag.LastOperation = "Finished NMEA";
  return own && gps.NmeaFixChanged;
}

}  // namespace kelm
