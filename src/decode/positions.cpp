// Uncompressed positions, grid squares and the vicinity estimate (see positions.h).
#include "decode/positions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/state.h"
#include "decode/compressed.h"
#include "decode/decode_state.h"
#include "decode/handoffs.h"
#include "decode/line_clock.h"
#include "decode/mic_e.h"
#include "decode/station_table.h"
#include "platform/platform.h"
#include "text/text.h"

namespace kelm {

using text::CharAt;
using text::InStr;
using text::MidView;

namespace {

std::string gScratch;  // reused copy of a line tail while the line is rebuilt

char Upper(int c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// The data type is one of "@=*-/!" (the position kinds).
bool IsPositionType(char c) {
  return c == '@' || c == '=' || c == '*' || c == '-' || c == '/' || c == '!';
}
// The stamp kind is one of "/zhZH".
bool IsStampKind(int c) {
  return c == '/' || c == 'z' || c == 'h' || c == 'Z' || c == 'H';
}
// A symbol table character of a plain position: "/", "\\", or an overlay digit or letter.
bool IsPlainTable(int c) {
  return c == '/' || c == '\\' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

// One coordinate of a position text, «ddmm.mmN» (`degreeDigits` 2) or «dddmm.mmW» (3): degrees
// in digits, minutes in digits or the blanks of an ambiguous position, within `maxDegrees`, and
// one of the two hemisphere letters (either case). (Written out place by place: every position
// report passes here.)
bool SoundCoordinate(const char* t, int degreeDigits, int maxDegrees, char plus, char minus) {
  // A minute digit's value ("0" to "9"; the blank of an ambiguous position counts 0), 10 for any
  // other character.
  static constexpr auto MinuteDigit = [] {
    std::array<unsigned char, 256> v{};
    v.fill(10);
    v[' '] = 0;
    for (int c = '0'; c <= '9'; ++c) v[size_t(c)] = static_cast<unsigned char>(c - '0');
    return v;
  }();
  auto minute = [](char c) { return int(MinuteDigit[static_cast<unsigned char>(c)]); };
  int degrees = 0;
  bool digits = true;
  for (int i = 0; i < degreeDigits; ++i) {
    digits &= unsigned(t[i] - '0') <= 9;
    degrees = degrees * 10 + (t[i] - '0');
  }
  t += degreeDigits;
  const int m0 = minute(t[0]), m1 = minute(t[1]), m2 = minute(t[3]), m3 = minute(t[4]);
  const char hemisphere = Upper(t[5]);
  // (Minutes below 60; the point between minutes and hundredths.)
  return digits & (m0 <= 5) & (m1 <= 9) & (m2 <= 9) & (m3 <= 9) & (t[2] == '.') &
         (hemisphere == plus || hemisphere == minus) &
         (degrees < maxDegrees || (degrees == maxDegrees && m0 + m1 + m2 + m3 == 0));
}

// The 18-character position text is a position: a latitude of at most 90 degrees and a longitude
// of at most 180 with minutes below 60, digits where digits belong, and a symbol table character.
bool SoundPositionText(std::string_view t) {
  return t.size() == size_t(LatLonTextSize) && SoundCoordinate(t.data(), 2, 90, 'N', 'S') &&
         IsPlainTable(t[8]) && SoundCoordinate(t.data() + 9, 3, 180, 'W', 'E');
}

// A report of a position kind whose position is no position: nothing is stored, the payload is
// filed as what it is (text), and the line is tagged as a bad position. A Mic-E report's own
// rewritten form is not the sender's text: only its status text is filed.
void RefusePosition() {
  auto& rx = G.dec.rx;
  rx.BadPosition = true;
  if (rx.AcceptCode != Acceptance::MicE) return;
  if (rx.MicEStatusText.empty())
    rx.StatusPending = false;
  else
    rx.ReportText.assign(text::LeftView(rx.MicEStatusText, 63));
}

// VAL of a short row field: digits, blanks and one point are read here; anything else goes to the
// full reader, so the result is always what text::Val gives.
inline double FieldVal(std::string_view s) {
  long long digitsValue = 0;
  int decimals = 0;
  bool point = false, digits = false;
  for (char c : s) {
    if (c == ' ') continue;
    if (IsDigit(c)) {
      digits = true;
      digitsValue = digitsValue * 10 + (c - '0');
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return text::Val(s);
    }
  }
  if (!digits || s.size() > 15) return digits ? text::Val(s) : 0;
  static constexpr double Powers[] = {1,   10,  100,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  return double(digitsValue) / Powers[decimals];  // one correctly rounded division, as the full reader gives
}

// A finite value clamped into [lo, hi], as an integer.
long ClampToLong(double x, long lo, long hi) {
  if (!std::isfinite(x)) return 0;
  if (x < double(lo)) return lo;
  if (x > double(hi)) return hi;
  return std::lround(x);
}

}  // namespace

RowPosition RowLatLon(std::string_view row) {
  // Columns col..col+len-1 of the row, clipped to it (MidView's rule, inline for this hot path).
  auto field = [row](size_t col, size_t len) {
    return col > row.size() ? std::string_view() : row.substr(col - 1, len);
  };
  auto at = [row](size_t col) { return col <= row.size() ? row[col - 1] : '\0'; };
  RowPosition p;
  p.kind = at(ColKind);
  p.table = at(ColTable);
  p.code = at(ColSymbol);
  if (row.size() >= 36) {
    // The usual «ddmm.mmN?dddmm.mmW» written by the decoders: the same sums of the same field
    // values as below, without reading the fields one character at a time.
    const char* r = row.data();
    auto digit = [r](int col) { return unsigned(r[col - 1] - '0'); };
    bool digits = true;
    for (int col : {19, 20, 21, 22, 24, 25, 28, 29, 30, 31, 32, 34, 35}) digits &= digit(col) <= 9;
    if (digits && r[22] == '.' && r[32] == '.') {
      // «m.mm» as k / 100 for k = 0..999, each quotient worked out once (the same double).
      static const std::array<double, 1000> hundredths = [] {
        std::array<double, 1000> h{};
        for (size_t k = 0; k < h.size(); ++k) h[k] = double(k) / 100;
        return h;
      }();
      const double latDeg = double(digit(19) * 10 + digit(20));
      const double latMin = hundredths[digit(22) * 100 + digit(24) * 10 + digit(25)];
      double lat = latDeg + (double(digit(21)) * 10 + latMin) / 60;
      if (Upper(r[25]) == 'S') lat = -lat;
      const double lonDeg = double(digit(28) * 100 + digit(29) * 10 + digit(30));
      const double lonMin = hundredths[digit(32) * 100 + digit(34) * 10 + digit(35)];
      double lon = lonDeg + (double(digit(31)) * 10 + lonMin) / 60;
      if (Upper(r[35]) == 'E') lon = -lon;
      p.lat = float(lat);
      p.lon = float(lon);
      return p;
    }
  }
  double lat = FieldVal(field(19, 2)) + (FieldVal(field(21, 1)) * 10 + FieldVal(field(22, 4))) / 60;
  if (Upper(at(26)) == 'S') lat = -lat;
  double lon = FieldVal(field(28, 3)) + (FieldVal(field(31, 1)) * 10 + FieldVal(field(32, 4))) / 60;
  if (Upper(at(36)) == 'E') lon = -lon;
  p.lat = float(lat);
  p.lon = float(lon);
  return p;
}

std::string DigitsText(double x, int width) {
  long v = ClampToLong(x, 0, 31999);
  std::string out(size_t(std::max(width, 0)), '0');
  for (size_t i = out.size(); i > 0 && v > 0; --i, v /= 10) out[i - 1] = char('0' + v % 10);
  return out;
}

namespace {

// DegMinText and PutLatLonText in the precision of the value given: the decoders that work in
// single precision keep their results to the last digit, and a double-precision caller (a
// compressed position, whose four base-91 digits resolve finer than a float near 180 degrees)
// is rounded from its own digits.
template <class Real>
DegMin DegMinOf(Real x) {
  if (!std::isfinite(x)) x = 0;
  const Real d = std::floor(x);
  Real minutes, degrees;
  if (x >= 0) {
    minutes = (x - d) * 60;
    degrees = d;
  } else {
    minutes = 60 * (d + 1 - x);
    degrees = std::fabs(d + 1);
  }
  DegMin r;
  r.degrees = int(ClampToLong(degrees, 0, 31999));
  r.minutes100 = int(ClampToLong(double(minutes) * 100, 0, 31999));
  if (r.minutes100 >= 6000) {
    r.minutes100 -= 6000;
    r.degrees += 1;
  }
  return r;
}

template <class Real>
void PutLatLonTextOf(char* text, Real lat, Real lon, char table) {
  if (!std::isfinite(lat)) lat = 0;
  if (!std::isfinite(lon)) lon = 0;
  const char ns = lat >= 0 ? 'N' : 'S';
  if (lon > 180)
    lon -= 360;
  else if (lon < -180)
    lon += 360;
  const char ew = lon >= 0 ? 'W' : 'E';
  // «ddmm.mmN» + table + «dddmm.mmW»: degrees in 3 digits (the latitude drops the first).
  auto put = [](char* at, int v, int width) {
    for (int i = width - 1; i >= 0; --i, v /= 10) at[i] = char('0' + v % 10);
  };
  auto part = [&](char* at, Real x, int degreeDigits, char hemisphere) {
    const DegMin dm = DegMinOf(x);
    char deg[3];
    put(deg, dm.degrees % 1000, 3);
    std::copy(deg + 3 - degreeDigits, deg + 3, at);
    at += degreeDigits;
    put(at, dm.minutes100 / 100, 2);
    at[2] = '.';
    put(at + 3, dm.minutes100 % 100, 2);
    at[5] = hemisphere;
  };
  part(text, lat, 2, ns);
  text[8] = table;
  part(text + 9, lon, 3, ew);
}

}  // namespace

DegMin DegMinText(float x) {
  return DegMinOf(x);
}

std::string LatLonText(float lat, float lon, char table) {
  char text[LatLonTextSize];
  PutLatLonText(text, lat, lon, table);
  return std::string(text, sizeof text);
}

void PutLatLonText(char* text, float lat, float lon, char table) {
  PutLatLonTextOf(text, lat, lon, table);
}

void PutLatLonTextPrecise(char* text, double lat, double lon, char table) {
  PutLatLonTextOf(text, lat, lon, table);
}

std::string AltitudeText(long feet) {
  feet = std::clamp(feet, -99999L, 999999L);
  std::string out = "/A=000000";
  if (feet < 0) out[3] = '-', feet = -feet;
  for (size_t i = out.size(); feet > 0; feet /= 10) out[--i] = char('0' + feet % 10);
  return out;
}

std::string parseGdSq(std::string_view line, int start) {
  // The square's field letters and digits must come from the line, not from the template.
  const std::string_view given = MidView(line, start + 1, 8);
  if (given.size() < 5) return "";
  std::string t = "[JJ55LL]";
  text::SetMid(t, 1, text::UCase(given));
  auto code = [&](int i) { return double(static_cast<unsigned char>(t[size_t(i - 1)])); };
  double lon = 1480 - 20 * code(2);
  double lat = 10 * code(3) - 740;
  if (!IsDigit(t[3]) || !IsDigit(t[4])) return "";
  lon -= 2 * (t[3] - '0');
  lat += t[4] - '0';
  const bool four = t[5] == ']';
  if (four) {
    // Somewhere inside the 2 x 1 degree square. The westward spread is one random unit after the
    // half degree, not three: three would put the point up to 1.5 degrees outside its own square.
    lon = lon - 0.5 - platform::Rnd();
    lat = lat + platform::Rnd() * 70 / 96;
  } else {
    // Somewhere inside the 5' x 2.5' subsquare. The spread is clamped to stay off the subsquare's
    // edges: unclamped, a random draw near 1 lands the point in the neighbouring subsquare.
    const double west = lon - (5 * code(6) - 325) / 60, south = lat + (code(7) - 65) * 2.5 / 60;
    lon = std::clamp(west - 0.02 - platform::Rnd() * 90 / 1200, west - 5.0 / 60 + 0.001, west - 0.001);
    lat = std::clamp(south + 0.01 + platform::Rnd() * 90 / 2400, south + 0.001, south + 2.5 / 60 - 0.001);
  }
  if (!(std::fabs(lat) < 90 && std::fabs(lon) < 180)) return "";
  std::string pos = LatLonText(float(lat), float(lon), '/');
  if (G.set.CwReadOn) PlayMorse(MidView(line, start + 2, 4));
  if (four) {
    text::SetMid(pos, 4, " .  ");
    text::SetMid(pos, 14, " .  ");
  } else {
    text::SetMid(pos, 6, "  ");
    text::SetMid(pos, 16, "  ");
  }
  return pos;
}

void VicinityEstimate(std::string_view line, int fromEnd) {
  auto& d = G.dec;
  if (d.CurStation < 0 || d.CurStation > d.StationTop) return;
  const int headerEnd = d.rx.HeaderEnd > 0 ? d.rx.HeaderEnd : int(line.size()) + 1;
  // The first digipeater: after the first "," of the header, or with the AEA TNC (which prints
  // the path as ">"-separated calls) right after the source's ">". No digipeater: no estimate.
  int c = 0;
  const int comma = InStr(fromEnd, line, ",");
  if (comma > 0 && comma < headerEnd && comma + 1 <= fromEnd + 11) {
    c = comma + 1;
  } else if (G.set.TncType == -1) {
    const int gt = InStr(4, line, ">");
    const int gt2 = gt > 0 ? InStr(gt + 1, line, ">") : 0;
    if (gt2 > 0 && gt2 < headerEnd) c = gt + 1;
  }
  if (c == 0) return;
  int e = 0;
  for (int col = c + 3; col <= c + 9 && e == 0; ++col) {
    const int ch = CharAt(line, col);
    if (ch == ',' || ch == ':' || ch == '*' || ch == '\\' || ch == '/' || ch == '>') e = col;
  }
  if (e == 0) return;
  const std::string_view digi = MidView(line, c, e - c);  // (3 to 9 characters: FindStation pads it)
  int idx = FindStation(digi);
  if (idx == 0) {
    const std::string padded = text::Pad(digi, 9);
    idx = -1;
    for (int i = 1; i <= d.StationTop; ++i)
      if (d.StationLine[size_t(i)].Mid(1, 9) == padded) {
        idx = i;
        break;
      }
  }
  if (idx < 1 || idx == d.CurStation) return;
  const std::string_view digiRow = d.StationLine[size_t(idx)].View();
  double r = 6;
  const int brace = InStr(38, digiRow, "{");
  if (brace > 0) r = text::Val(MidView(digiRow, brace + 1, 3)) / 1600;
  const RowPosition p = RowLatLon(digiRow);
  if (p.lat == 0 && p.lon == 0) return;  // the digipeater has no position to be near
  const double lat = p.lat + (platform::Rnd() - 0.5) * r / 60;
  const double lon = p.lon + (platform::Rnd() - 0.5) * r / 60;
  // The position with the hundredths of minutes blanked, ".vicinity", blanks to the end of the row.
  char tail[80 - ColPosition + 1];
  std::memset(tail, ' ', sizeof tail);
  PutLatLonText(tail, float(lat), float(lon), '/');
  tail[5] = tail[6] = ' ';
  tail[15] = tail[16] = ' ';
  std::memcpy(tail + LatLonTextSize, ".vicinity", 9);
  StationRow& row = d.StationLine[size_t(d.CurStation)];
  row.SetMid(ColPosition, std::string_view(tail, sizeof tail));
  d.rx.SkipNewEntry = true;
}

void PositionStep(std::string& line) {
  auto& d = G.dec;
  const int h = d.rx.HeaderEnd;
  if (h < 1 || h > int(line.size())) return;
  // A position after a text preamble, as plain TNC beacons send it. A payload that already is a
  // position report of its own kind (an object's "*" or "-" included) is never searched: a "!"
  // inside its compressed bytes or its comment would move the report onto the wrong characters.
  int b = IsPositionType(d.rx.DataType) ? 0 : InStr(h, line, "!");
  if (b > 0 && b < h + 40 && CharAt(line, b + 5) == '.')
    d.rx.DataType = '!';
  else
    b = h + 1;

  // Time stamp insertion: reports without one get the receive time; a preamble is dropped.
  if (d.rx.DataType == '!' || d.rx.DataType == '=') {
    // Columns h+1..b become the data type and the stamp (b >= h + 1, within the line).
    char stamp[8];
    stamp[0] = d.rx.DataType;
    std::copy_n(ZuluStamp().data(), 7, stamp + 1);
    const size_t from = std::min(size_t(h), line.size());
    line.replace(from, std::min(size_t(b), line.size()) - from, stamp, sizeof stamp);
  }
  d.rx.LineLength = int(line.size());

  if (IsPositionType(d.rx.DataType)) {
    if (int(line.size()) >= h + 21 && !IsDigit(CharAt(line, h + 9))) {
      if (!DecodeCompressed(line, h + 7)) {
        RefusePosition();
        return;
      }
    }
    const int stampKind = CharAt(line, h + 8);
    if (!SoundPositionText(MidView(line, h + 9, LatLonTextSize)) || !IsStampKind(stampKind)) {
      RefusePosition();
      return;
    }
    d.rx.RowUpdate.assign(d.rx.Call9);
    d.rx.RowUpdate += ' ';
    d.rx.RowUpdate += d.rx.DataType;
    d.rx.RowUpdate.append(MidView(line, h + 2));
    // A Mic-E report without an altitude after one with an altitude: the row's tail is replaced
    // whole, or the old altitude would stay behind its comment as if this report carried it.
    if (d.rx.AcceptCode == Acceptance::MicE && !d.rx.AltitudeFeet && d.CurStation >= 0 &&
        d.StationLine[size_t(d.CurStation)].Mid(MicEAltitudeColumn, 3) == "/A=")
      d.rx.RowUpdate[size_t(ColMark - 1)] = '%';
    const int symbol = CharAt(d.rx.RowUpdate, ColSymbol);
    if (symbol == '_' || symbol == 'W') {
      const int c45 = CharAt(d.rx.RowUpdate, 45);
      if (c45 == 't' || c45 == 'g' || c45 == 'G' || d.CurStation < 1) {
        // The test reads the report in the row layout, which the decoded row has: the payload
        // after 16 blanks would put a time-stamped report's fields 7 columns off.
        WeatherAlarmCheck(d.CurStation, d.rx.RowUpdate);
      } else if (d.rx.RowUpdate.size() > size_t(ColSymbol)) {
        d.rx.RowUpdate.resize(size_t(ColSymbol));
      }
    }
    if (MidView(d.rx.RowUpdate, ColPosition, 7) == "0000.00") VicinityEstimate(line, d.rx.FromEnd);
    if (!d.rx.SkipNewEntry) {
      d.rx.CommitRowFlag = true;
      d.rx.PacketTag = "Pos:";
    }
    if (!d.rx.MicEStatusText.empty())
      d.rx.ReportText.assign(text::LeftView(d.rx.MicEStatusText, 63));
    else
      d.rx.StatusPending = false;
    return;
  }

  // Grid squares: bracketed in the payload, or in the destination field.
  if (d.rx.DataType == '[' || d.rx.DataType == ']' || G.set.SpaceOn || G.set.MscatterOn) {
    const bool bracketed = CharAt(line, h + 8) == ']' || CharAt(line, h + 6) == ']';
    const bool destForm =
        (d.rx.DataType == ']' && CharAt(line, h + 3) == '[') || G.set.SpaceOn || G.set.MscatterOn;
    if (!destForm && !bracketed) return;
    const std::string pos = parseGdSq(line, destForm ? d.rx.FromEnd : h);
    if (pos.empty()) return;
    d.rx.RowUpdate.assign(d.rx.Call9);
    d.rx.RowUpdate += " /";
    d.rx.RowUpdate += ZuluStamp();
    d.rx.RowUpdate += pos;
    d.rx.RowUpdate += '/';
    d.rx.RowUpdate.append(MidView(line, destForm ? h + 4 : h + 1));
    if (destForm) text::SetMid(d.rx.RowUpdate, ColSymbol, MidView(line, h + 2, 1));
    d.rx.CommitRowFlag = true;
    d.rx.StatusPending = false;
    d.rx.PacketTag = "GdSq";
  }
}

}  // namespace kelm
