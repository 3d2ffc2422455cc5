// Compressed position reports (see compressed.h). The body after the time stamp is: symbol table,
// 4 + 4 base-91 digits of latitude and longitude, symbol code, two bytes of course/speed, range or
// altitude, and a type byte naming the origin of the report and the NMEA sentence it came from.
// The rewrite keeps everything up to the time stamp and puts position text, symbol code,
// extension and comment after it.
#include "decode/compressed.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "text/text.h"

namespace kelm {

using text::CharAt;
using text::LeftView;
using text::MidView;

namespace {

constexpr std::string_view OriginTexts = "/0000/BTxt/KELM/3333/KPC3/Pico/Trkr/Cngd/";
constexpr std::string_view FixTexts = "GLL fix8GGA fix6RMC fix";
constexpr int NmeaGga = 16;         // the type byte's source bits for a GGA sentence
constexpr int RangeByte = 90;       // c of a radio range: the character "{"
constexpr int MaxSpeedKnots = 999;  // what the row's three speed digits hold

std::string gScratch;  // the rewritten line while it is built

// A base-91 digit: the character code minus 33 (so a blank is -1 and bytes below "!" go negative).
int Base91(std::string_view line, int col) {
  return CharAt(line, col) - 33;
}

// 1.08^s, the base of the speed and range bytes (a table for the values of a base-91 digit).
double PowerOf108(int s) {
  static const auto table = [] {
    std::array<double, 91> t{};
    for (int i = 0; i < 91; ++i) t[size_t(i)] = std::pow(1.08, double(i));
    return t;
  }();
  return s >= 0 && s < 91 ? table[size_t(s)] : std::pow(1.08, double(s));
}

// The four base-91 digits from column `col` as one number.
double Base91Number(std::string_view line, int col) {
  double v = 0;
  for (int i = 0; i < 4; ++i) v = v * 91 + Base91(line, col + i);
  return v;
}

}  // namespace

bool DecodeCompressed(std::string& line, int k) {
  if (k < 1 || k + 10 > int(line.size())) return false;
  const int t = CharAt(line, k + 2);
  if (!(t == '/' || t == '\\' || (t >= 'A' && t <= 'Z') || (t >= 'a' && t <= 'j'))) return false;
  for (int col = k + 3; col <= k + 10; ++col)
    if (CharAt(line, col) < '!' || CharAt(line, col) > '{') return false;
  // All four digits of each: with three, a position lands up to 0.02 degrees of latitude and 0.04
  // of longitude from where the sender put it.
  const double lat = 90 - Base91Number(line, k + 3) / 380926;
  const double lon = 180 - Base91Number(line, k + 7) / 190463;  // west-positive
  if (std::fabs(lat) > 90 || std::fabs(lon) > 180) return false;
  const char table = (t >= 'a' && t <= 'j') ? char(t - 49) : char(t);  // overlay digits 0-9

  const int symbol = CharAt(line, k + 11);
  const int c = Base91(line, k + 12);
  const int s = Base91(line, k + 13);
  const int type = Base91(line, k + 14);
  const int origin = type & 7;
  const int source = type & 24;

  std::string extension;
  std::string_view separator = "/";
  if (c < 0) {
    separator = "";  // blank bytes: no course, speed, range or altitude
  } else if (source == NmeaGga) {
    // The altitude of a GGA fix: 1.002^(c x 91 + s) feet, as senders encode it (a base of 1.0023
    // gives twice the height for a report of a few hundred feet).
    const long feet = std::lround(std::pow(1.002, double(c * 91 + s)));
    extension = AltitudeText(feet);
    G.dec.rx.AltitudeFeet = feet;
  } else if (c < 90) {
    // Course byte 0 is due north, which the row writes as 360 when the station moves: a course
    // of 000 means none.
    const double speed = std::min(PowerOf108(s) - 1, double(MaxSpeedKnots));
    const bool moving = std::lround(speed) > 0;
    extension = DigitsText(c == 0 && moving ? 360 : double(c) * 4, 3);
    extension += '/';
    extension += DigitsText(speed, 3);
  } else if (c == RangeByte) {
    // The radio range byte is "{", as senders write it ("}" is no range).
    extension = "Rng";
    extension += DigitsText(2 * PowerOf108(s), 4);
  }

  gScratch.assign(LeftView(line, k + 1));  // through the time stamp
  char position[LatLonTextSize];
  PutLatLonTextPrecise(position, lat, lon, table);
  gScratch.append(position, sizeof position);
  if (symbol != 0) gScratch += char(symbol);
  gScratch += extension;
  gScratch += separator;
  if (origin > 3 && source != 0) {
    gScratch += MidView(OriginTexts, origin * 5 + 1, 6);
    gScratch += type > 63 ? "Good " : "Last ";
    gScratch += MidView(FixTexts, source - 7, 7);
  } else {
    gScratch += MidView(line, k + 15);
  }
  line.swap(gScratch);
  return true;
}

}  // namespace kelm
