// Compressed position reports (see compressed.h). The body after the time stamp is: symbol table,
// 4 + 4 base-91 digits of latitude and longitude (the first three of each are used), symbol code,
// two bytes of course/speed, range or altitude, and a type byte naming the origin of the report
// and the NMEA sentence it came from. The rewrite keeps everything up to the time stamp and puts
// position text, symbol code, extension and comment after it.
#include "decode/compressed.h"

#include <cmath>

#include "decode/positions.h"
#include "text/text.h"

namespace kelm {

using text::CharAt;
using text::LeftView;
using text::MidView;

namespace {

constexpr std::string_view OriginTexts = "/0000/BTxt/KELM/3333/KPC3/Pico/Trkr/Cngd/";
constexpr std::string_view FixTexts = "GLL fix8GGA fix6RMC fix";
constexpr int NmeaGga = 16;  // the type byte's source bits for a GGA sentence

std::string gScratch;  // the rewritten line while it is built

// A base-91 digit: the character code minus 33 (so a blank is -1 and bytes below "!" go negative).
int Base91(std::string_view line, int col) {
  return CharAt(line, col) - 33;
}

}  // namespace

void DecodeCompressed(char tableChar, std::string& line, int k) {
  if (k < 1 || k > int(line.size())) return;
  const unsigned char t = static_cast<unsigned char>(tableChar);
  const char table = (t >= 'a' && t <= 'j') ? char(t - 49) : tableChar;  // overlay digits 0-9

  const float latUnits = float(Base91(line, k + 3) * 8281 + Base91(line, k + 4) * 91 + Base91(line, k + 5));
  const float lonUnits = float(Base91(line, k + 7) * 8281 + Base91(line, k + 8) * 91 + Base91(line, k + 9));
  const float lat = 90 - latUnits / 4186;
  const float lon = 180 - lonUnits / 2093;  // west-positive

  const int symbol = CharAt(line, k + 11);
  const int c = Base91(line, k + 12);
  const int s = Base91(line, k + 13);
  const int type = Base91(line, k + 14);
  const int origin = type & 7;
  const int source = type & 24;

  std::string extension;
  std::string_view separator = "/";
  if (c < 0) {
    separator = "";
  } else if (c < 90) {
    extension = DigitsText(double(c) * 4, 3);
    extension += '/';
    extension += DigitsText(std::pow(1.08f, float(s)) - 1, 3);
  } else if (c == 92) {
    extension = "Rng";
    extension += DigitsText(2 * std::pow(1.08f, float(s)), 4);
  }
  if (source == NmeaGga) {
    extension = "/A=";
    extension += DigitsText(std::pow(1.0023f, float(c * 91 + s)), 6);
  }

  gScratch.assign(LeftView(line, k + 1));  // through the time stamp
  char position[LatLonTextSize];
  PutLatLonText(position, lat, lon, table);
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
}

}  // namespace kelm
