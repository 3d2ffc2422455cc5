// The NMEA sentence handler (see nmea.h). One routine serves the own GPS and raw "$" packets heard
// from other stations: it reads the sentence's fields and builds the station's row straight from
// the NMEA text, in the station-row layout: call, a blank, "@ddhhmmz", the position text, the
// symbol code, course/speed, the source tag, the fix tag and the altitude.
//
// Everything here may come from the air or from a noisy serial line, so every field is checked
// before it lands in a row: a position is taken only when its four fields have the form and the
// range of a position, times, courses, speeds and altitudes only when they are numbers.
#include "gps/nmea.h"

#include <cmath>
#include <cstdio>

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

// The integer part of a course or speed field as three digits, "" when it is not a number.
// (Receivers differ in how many digits they put before the point; the row always has three.)
std::string ThreeDigitField(std::string_view s) {
  double v = 0;
  if (!NumberField(s, v) || v < 0) return "";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", int(std::fmin(std::floor(v), 999)));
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
std::string_view NextField(std::string_view line, int& pos) {
  bool ignored = false;
  NextNmeaField(line, pos, ignored);
  return NmeaFieldAt(line, pos);
}

// The pause after a position sentence of the own GPS.
void NmeaPause() {
  WaitSeconds(0.2);
}

// What one sentence delivered.
struct Sentence {
  std::string time = "*******/";
  std::string position;  // 18 characters when a position was taken
  std::string course = "NUL/NUL";
  std::string fix;
  std::string altitude;  // "/A=nnnnnn" or ""
  bool gotPosition = false;
  bool rowChanged = false;  // the work row was edited in place (course, heading, altitude)
};

}  // namespace

std::string_view NmeaFieldAt(std::string_view line, int pos) {
  const std::string_view rest = text::MidView(line, pos);
  const size_t end = rest.find_first_of(",*");
  return end == std::string_view::npos ? rest : rest.substr(0, end);
}

void NextNmeaField(std::string_view line, int& pos, bool& error) {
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
    G.dec.rx.PacketTag = "NoComma?";
    pos = length + 1;
    return;
  }
  pos = comma + 1;
  const int next = text::CharAt(line, pos);
  if (next == ',' || next == '*' || next == 0 || next == '\r' || next == '\n') error = true;
}

void NmeaLatLon(std::string_view line, int& pos, std::string& out, bool& error, char table) {
  bool missing = false;
  NextNmeaField(line, pos, missing);
  const std::string_view lat = NmeaFieldAt(line, pos);
  NextNmeaField(line, pos, missing);
  const std::string ns = text::UCase(NmeaFieldAt(line, pos));
  NextNmeaField(line, pos, missing);
  const std::string_view lon = NmeaFieldAt(line, pos);
  NextNmeaField(line, pos, missing);
  const std::string ew = text::UCase(NmeaFieldAt(line, pos));
  out = text::Pad(lat, 7).substr(0, 7) + text::Pad(ns, 1).substr(0, 1) + std::string(1, table) +
        text::Pad(lon, 8).substr(0, 8) + text::Pad(ew, 1).substr(0, 1);
  // Only a well-formed position may move a station: a cut or garbled field is an error too.
  const bool formed = AngleField(lat, 4, 90) && AngleField(lon, 5, 180) && (ns == "N" || ns == "S") &&
                      (ew == "E" || ew == "W");
  if (missing || !formed) {
    error = true;
    if (G.dec.CurStation == 0) ShowMessage("BAD NMEA L/L: " + text::Pad(Printable(out), 19));
  }
}

void NmeaTime(std::string_view line, int& pos, std::string& timeText) {
  bool error = false;
  NextNmeaField(line, pos, error);
  const std::string_view field = NmeaFieldAt(line, pos);
  if (error || field.size() < 4 || !AllDigits(field.substr(0, 4)) || text::Val(field.substr(0, 2)) > 23 ||
      text::Val(field.substr(2, 2)) > 59) {
    timeText = "*******/";
    return;
  }
  timeText = "@" + text::Left(TimeStampLocal(), 2) + std::string(field.substr(0, 4)) + "z";
  if (G.gps.ClockLockRequest && field.size() >= 6 && AllDigits(field.substr(4, 2))) LockClockTo(field);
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
  // A sentence garbled on the way is dropped whole.
  if (!NmeaChecksumFits(text::MidView(line, position + 1))) {
    gps.NmeaError = true;
    G.diag.LastOperation = "Finished NMEA";
    return false;
  }
  const bool heard = position > 4;
  const std::string source = heard ? "/raw*" : "/KELM";
  const std::string call9 = text::Pad(call, 9);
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

  const std::string type(text::MidView(line, position + 4, 3));
  gps.LineKind = type + ":";
  const char table = text::CharAt(workRow, ColTable) > ' ' ? char(text::CharAt(workRow, ColTable)) : '/';
  int pos = position + 1;
  bool error = false;
  Sentence s;

  if (type == "RMZ" || text::MidView(line, position + 7, 3) == "GLB") {
    if (text::MidView(line, position + 7, 3) == "GLB") pos += 3;
    NextNmeaField(line, pos, error);
    double altitude = 0;
    if (!error && NumberField(NmeaFieldAt(line, pos), altitude)) {
      const int unitAt = pos + int(NmeaFieldAt(line, pos).size()) + 1;
      if (text::UCase(text::MidView(line, unitAt, 1)) == "M") altitude *= 3.2804;
      text::SetMid(workRow, NmeaAltitudeCol, AltitudeOf(altitude));
      s.rowChanged = true;
    }
  } else if (type == "GGA" && !gps.GotPosition && (!own || G.set.NmeaSentences >= 0)) {
    gps.GotPosition = true;
    if (!heard) NmeaPause();
    NmeaTime(line, pos, s.time);
    s.course = "GGA/NUL";
    bool bad = false;
    NmeaLatLon(line, pos, s.position, bad, table);
    if (bad) {
      s.fix = "/Bad Lat/Long";
      error = true;
    } else {
      s.gotPosition = true;
      bool ended = false;
      NextNmeaField(line, pos, ended);  // fix quality
      if (pos > int(line.size())) {     // the sentence ends at the position
        s.fix = "/PACCOMM  3.1";
      } else {
        s.fix = NmeaFieldAt(line, pos) == "1" ? "/good GGA FIX" : "/Last gps fix";
        for (int i = 0; i < 2; ++i) NextField(line, pos);  // satellites, HDOP
        double altitude = 0;
        if (NumberField(NextField(line, pos), altitude)) {
          const int unitAt = pos + int(NmeaFieldAt(line, pos).size()) + 1;
          if (text::UCase(text::MidView(line, unitAt, 1)) == "M") altitude *= 3.2804;
          s.altitude = AltitudeOf(altitude);
        }
      }
      if (gps.NmeaLogOpen) NmeaLogWrite(call9, text::MidView(line, position + 1));
    }
  } else if (type == "GLL" && !gps.GotPosition && (!own || G.set.NmeaSentences >= 0)) {
    gps.GotPosition = true;
    if (!heard) NmeaPause();
    s.fix = "/Last GLL fix";
    s.time = "@" + text::Left(TimeStampLocal(), 6) + "z";
    s.course = "GLL/NUL";
    if (text::MidView(line, position + 2, 2) == "LC") {
      s.fix = "/Last LOR fix";
      gps.LineKind = "LOR:";
    }
    bool bad = false;
    NmeaLatLon(line, pos, s.position, bad, table);
    if (bad) {
      gps.GotPosition = false;
      error = true;
    } else {
      s.gotPosition = true;
    }
  } else if (type == "VTG") {
    gps.GotCourse = true;
    const std::string course = ThreeDigitField(NextField(line, pos));
    for (int i = 0; i < 3; ++i) NextField(line, pos);
    const std::string speed = ThreeDigitField(NextField(line, pos));
    s.course = course.empty() || speed.empty() ? "VTG/ERR" : course + "/" + speed;
    error = s.course == "VTG/ERR";
    text::SetMid(workRow, NmeaCourseCol, s.course);
    s.rowChanged = true;
  } else if (type == "RMC") {
    gps.GotCourse = true;
    gps.FixValid = true;
    s.fix = "/good RMC Fix";
    NmeaTime(line, pos, s.time);
    if (NextField(line, pos) == "V") s.fix = "/old RMC fix";
    bool bad = false;
    NmeaLatLon(line, pos, s.position, bad, table);
    s.gotPosition = !bad;
    error = bad;
    const std::string speed = ThreeDigitField(NextField(line, pos));
    const std::string course = ThreeDigitField(NextField(line, pos));
    s.course = course.empty() || speed.empty() ? "NUL/NUL" : course + "/" + speed;
  } else if (type == "HDM") {
    const std::string heading = ThreeDigitField(NextField(line, pos));
    if (!heading.empty()) {
      text::SetMid(workRow, NmeaCourseCol, heading);
      gps.Heading = float(text::Val(heading));
      s.rowChanged = true;
    } else {
      error = true;
    }
  }
  gps.NmeaError = error;

  if (s.gotPosition) {
    // Each sentence changes only the columns it carries: the receiver's sentences of one fix come
    // one by one, and a row rebuilt from the last of them must keep what the others delivered.
    // A row the same source built from NMEA keeps its altitude when this sentence has none (an RMC
    // after the GGA), and a position sentence keeps the course a VTG or RMC of this read gave it
    // instead of writing its placeholder. (A row of another kind of report keeps nothing: its
    // columns hold a comment.)
    const bool nmeaRow = text::MidView(workRow, NmeaSourceCol, 5) == source;
    if (s.altitude.empty() && nmeaRow && text::MidView(workRow, NmeaAltitudeCol, 3) == "/A=")
      s.altitude = std::string(text::MidView(workRow, NmeaAltitudeCol, 9));
    if ((type == "GGA" || type == "GLL") && nmeaRow && gps.GotCourse) {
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
    if (s.gotPosition) {
      gps.LastFixTime = Now();
      G.dec.OwnPositionUnset = false;
      G.gps.NmeaFixChanged = true;
      ShowStatus("Got good " + type + " fix...");
      if (G.set.GpsOn && gps.GotCourse) ShowStatus("Got complete " + type + " fix...");
    }
    if (s.rowChanged) G.gps.NmeaFixChanged = true;
    if (heard && G.gps.NmeaFixChanged) {  // the own GPS sentence heard back (the My$ mode)
      d.rx.RowUpdate = workRow;
      d.rx.CommitRowFlag = true;
    }
    if (gps.GotCourse && (s.gotPosition || gps.GotPosition)) {
      G.gps.NmeaFixComplete = true;
      if (HspSwitchOnGps()) HspSwitch(false);  // the single port goes back to the TNC at once
    }
    if (courseValid) {
      float speed = std::floor(float(text::Val(s.course.substr(4, 3))) * 1.151f);
      std::string unit = "MPH ";
      if (G.set.MetricOn) {
        speed = std::floor(speed * 1.609f);
        unit = "KPH ";
      }
      if (speed > 0)
        platform::Screen().PrintAt(4, 2, s.course.substr(0, 3) + " @" + text::NumText(speed) + unit);
    }
  } else if (!heard) {
    // The second line of a two-line GPS packet: the deferred row is stored now.
    if (s.rowChanged || s.gotPosition) d.rx.CommitDeferredFlag = true;
  } else if (s.gotPosition && !gps.GotCourse) {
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
  } else if (s.gotPosition || s.rowChanged) {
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
