// The weather text (see weather_text.h): the converter of hardware records and the display strings.
// Fields of a record that are not hexadecimal digits (a station sends "----" for a sensor it does
// not have, noise corrupts others) count as not reported and are written "...".
#include "weather/weather_text.h"

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "decode/handoffs.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "platform/platform.h"
#include "text/text.h"
#include "weather/weather_state.h"

namespace kelm {

namespace {

constexpr char DegreeSign = char(248);  // PC character set
constexpr long Missing = -1;            // a field the record does not carry

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `len` characters of `s` from column `col` are all digits.
bool AllDigits(std::string_view s, int col, int len) {
  const std::string_view f = text::MidView(s, col, len);
  if (int(f.size()) != len) return false;
  for (char c : f)
    if (!IsDigit(c)) return false;
  return true;
}

// The hexadecimal number in `len` characters of `data` from column `col`; Missing when any of them
// is not a hexadecimal digit.
long Hex(std::string_view data, int col, int len) {
  const std::string_view f = text::MidView(data, col, len);
  if (int(f.size()) != len) return Missing;
  long v = 0;
  for (char c : f) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else
      return Missing;
    v = v * 16 + d;
  }
  return v;
}

// Byte `i` (1-based) of a binary record.
long Byte(std::string_view data, int i) {
  return i >= 1 && i <= int(data.size()) ? long(static_cast<unsigned char>(data[size_t(i - 1)])) : 0;
}
// The 16-bit little-endian value of bytes i and i + 1.
long Word(std::string_view data, int i) { return Byte(data, i) + 256 * Byte(data, i + 1); }

// Temperature counts in tenths of a degree are 16-bit: above 32000 they are negative values.
// (Reducing the whole degrees by 6553 would be one degree off for every negative reading, so
// the count itself is taken as the signed 16-bit number it is.)
long TenthsToDegrees(long count) {
  if (count > 32000) count -= 65536;
  return std::lround(double(count) / 10);
}

// `v` with `width` digits and leading zeros, held to 0 .. the largest such number; "." times
// `width` when missing.
std::string Digits(long v, int width) {
  if (v == Missing) return std::string(size_t(width), '.');
  long top = 1;
  for (int i = 0; i < width; ++i) top *= 10;
  v = std::clamp(v, 0L, top - 1);
  std::string s = std::to_string(v);
  return std::string(size_t(width) - s.size(), '0') + s;
}

// A temperature in three places, a negative one with "-" in the first: -5 is "-05".
std::string Temperature3(long t, bool missing) {
  if (missing) return "...";
  if (t < 0) return "-" + Digits(std::min(-t, 99L), 2);
  return Digits(std::min(t, 999L), 3);
}

// One reading of a weather station, in the units of the weather text.
struct Reading {
  long direction = Missing;     // degrees
  long speed = Missing;         // sustained, mph
  long gust = Missing;          // mph
  long temperature = 0;         // degrees F
  bool temperatureKnown = false;
  long rainCounter = Missing;   // the station's rain counter
  long rainMidnight = Missing;  // rain since midnight, hundredths of an inch
  long humidity = Missing;      // percent
  long barometer = Missing;     // tenths of millibars
  long wind = Missing;          // the one wind figure an own station is smoothed from, mph
  bool counterAlways = false;   // the rain counter is written even when it is 0
  std::string tag;              // source tag
};

void SetTemperature(Reading& r, long degrees) {
  r.temperature = degrees;
  r.temperatureKnown = true;
}

// A Davis record: the 15 bytes after its header byte, 16-bit values low byte first.
Reading DavisRecord(std::string_view d) {
  Reading r;
  SetTemperature(r, TenthsToDegrees(Word(d, 3)));
  r.speed = r.wind = Byte(d, 5);
  r.direction = Word(d, 6) <= 360 ? Word(d, 6) : Missing;
  if (G.set.WxStationKind == -5) {  // the Davis station with a barometer
    const double mb = std::round(double(Word(d, 8)) / 2.954);
    r.barometer = std::lround(mb * (G.set.GroundLevelFt * 0.00004017 + 1));
  }
  if (Byte(d, 11) < 101) r.humidity = Byte(d, 11);
  r.rainCounter = Word(d, 12);
  r.tag = "dDvs";
  return r;
}

// A U-II record ("#" speeds in km/h, "*" in mph).
Reading U2Record(std::string_view d, bool isReceived, int n) {
  Reading r;
  if (const long h = Hex(d, 3, 1); h != Missing) r.direction = long(h * 22.5);
  if (long s = Hex(d, 4, 2); s != Missing) {
    if (text::CharAt(d, 2) == '#') s = long(s / 1.6);
    r.speed = r.wind = s;
  }
  if (const long t = Hex(d, 6, 2); t != Missing) SetTemperature(r, t - 56);
  r.rainCounter = Hex(d, 12, 4);
  r.tag = isReceived && n == 14 ? "dUIIr" : "dUII";
  return r;
}

// An Ultimeter record of 4-digit hexadecimal fields.
Reading UltimeterRecord(std::string_view d, bool isReceived, int n) {
  Reading r;
  const int len = int(d.size());
  if (const long g = Hex(d, 4, 4); g != Missing) r.gust = r.wind = std::lround(g / 16.0);
  if (const long dir = Hex(d, 10, 2); dir != Missing) r.direction = long(dir * 1.40625);
  if (const long t = Hex(d, 12, 4); t != Missing) SetTemperature(r, TenthsToDegrees(t));
  r.rainCounter = Hex(d, 16, 4);
  r.barometer = Hex(d, 20, 4);
  const long hum = isReceived && n == 49 ? Hex(d, 36, 4) : Hex(d, 28, 4);
  if (hum != Missing && hum <= 1000) r.humidity = std::lround(hum / 10.0);
  if (len == 51) {
    if (const long s = Hex(d, 48, 4); s != Missing) r.speed = std::lround(s / 16.0);
  } else if (len >= 55) {
    if (const long s = Hex(d, 52, 4); s != Missing) r.speed = std::lround(s / 16.0);
    r.rainMidnight = Hex(d, 48, 4);
  }
  r.tag = "dU2k";
  if (isReceived) {
    r.counterAlways = true;
    r.tag = n == 49 ? "dUpkm" : "dU2kr";
  }
  return r;
}

// The own station's wind: the gust follows rises quickly and falls slowly, the sustained speed
// is a running mean.
void SmoothWind(Reading& r) {
  if (r.wind == Missing) return;
  auto& wx = G.wx;
  const float s = float(r.wind);
  wx.GustSmooth = 0.9f * wx.GustSmooth + 0.1f * s;
  if (s > wx.GustSmooth && s < 1.6f * wx.GustSmooth) wx.GustSmooth = s;
  wx.SpeedSmooth = 0.6f * wx.SpeedSmooth + 0.4f * s;
  r.gust = std::lround(wx.GustSmooth);
  r.speed = std::lround(wx.SpeedSmooth);
}

// The own rain in the last hour and the last 24 hours from the counter (hundredths of an inch),
// kept in ten-minute and hourly snapshots. False when the counter jumped too far to be rain.
bool CountRain(long counter, std::string& rain, std::string& rain24) {
  auto& wx = G.wx;
  const platform::CivilTime t = platform::LocalNow();
  const int slot = t.minute / 10;
  const int hour = t.hour;
  const float c = float(counter);
  // A counter that went back (it wrapped, or the station was reset) starts the history afresh as
  // a counter of 0 does; otherwise every difference would stay negative and every reading be
  // refused for a day.
  if (counter == 0 || !wx.RainHistoryOn || c < wx.LastRainCount) {
    // A fresh history has no previous reading to jump from (the first reading after start-up
    // would otherwise be refused whenever the counter holds more than 20).
    wx.LastRainCount = c;
    wx.RainTenMin.fill(c);
    wx.RainHourly.fill(c);
    wx.RainSlot = slot;
    wx.RainHour = hour;
    wx.RainHistoryOn = true;
  }
  const float lastHour = c - wx.RainTenMin[size_t(slot)];
  const float lastDay = c - wx.RainHourly[size_t(hour)];
  const bool sane = c - wx.LastRainCount <= 20 && lastHour >= 0 && lastDay >= 0;
  wx.LastRainCount = c;
  if (!sane) return false;
  rain = "r" + Digits(long(lastHour), 3);
  rain24 = "p" + Digits(long(lastDay), 3);
  if (wx.RainSlot != slot) {
    wx.RainTenMin[size_t(wx.RainSlot)] = c;
    wx.RainSlot = slot;
  }
  if (wx.RainHour != hour) {
    wx.RainHourly[size_t(wx.RainHour)] = c;
    wx.RainHour = hour;
  }
  return true;
}

}  // namespace

std::string ConvertWeather(bool isReceived, std::string_view data, int rainUnits, int n) {
  const int len = int(data.size());
  Reading r;
  if (!isReceived && len == 15 && G.set.WxStationKind < -3)
    r = DavisRecord(data);
  else if (len == 15)
    r = U2Record(data, isReceived, n);
  else if (len == 43 || len == 47 || len == 51 || len == 55)
    r = UltimeterRecord(data, isReceived, n);
  else
    return "";

  if (!isReceived && rainUnits != 0) {  // the own gauge's counts become hundredths of an inch
    const double factor = 100.0 / rainUnits;
    if (r.rainCounter != Missing) r.rainCounter = long(factor * double(r.rainCounter));
    if (r.rainMidnight != Missing) r.rainMidnight = long(factor * double(r.rainMidnight));
  }
  if (r.direction == 0) r.direction = 360;  // north is 360; 000 would read as calm
  if (!isReceived) SmoothWind(r);

  std::string rain = "r...", rain24 = "p...";
  if (!isReceived && rainUnits != 0 && r.rainCounter != Missing) {
    if (!CountRain(r.rainCounter, rain, rain24)) return std::string(BadRainText);
  } else if (r.rainCounter != Missing && (r.rainCounter != 0 || r.counterAlways)) {
    rain = "#" + Digits(r.rainCounter % 10000, 4);  // the raw counter, one place wider
    rain24 = "p..";
  }
  if (r.rainMidnight != Missing) rain24 = "P" + Digits(r.rainMidnight, 3);

  std::string out = "_";
  out += Digits(r.direction, 3) + "/" + Digits(r.speed, 3);
  out += "g" + Digits(r.gust, 3);
  out += "t" + Temperature3(r.temperature, !r.temperatureKnown);
  out += rain + rain24 + "....";
  if (r.humidity != Missing) out += "h" + Digits(r.humidity % 100, 2);  // 100 % is written h00
  if (r.barometer != Missing) out += "b" + Digits(r.barometer, 5);
  out += r.tag;

  if (!isReceived) {
    // A changed report (temperature on; the wind alone does not count) or a wind above the alarm
    // limit sends the own position now. A WindLimit of 0 switches the wind test off.
    auto& wx = G.wx;
    const bool changed = text::MidView(out, 14) != text::MidView(wx.LastWxText, 14);
    const bool windy = G.set.WindLimit != 0 && wx.SpeedSmooth > G.set.WindLimit;
    if (changed || windy) AuxReadingArrived();
    wx.LastWxText = out;
  }
  return out;
}

namespace {

// Degrees Fahrenheit `f` as whole degrees Celsius.
std::string Celsius(std::string_view f) {
  return text::NumBare(std::floor(text::Val(f) * 0.555 - 17.26));
}

// A temperature of three characters (digits, or "-" and two digits) holds a number.
bool IsTemperature(std::string_view t, int col) {
  return AllDigits(t, col, 3) || (text::CharAt(t, col) == '-' && AllDigits(t, col + 1, 2));
}

// A speed field in the metric look when it holds digits.
std::string Speed(std::string_view digits, bool metric) {
  if (!metric || !AllDigits(digits, 1, int(digits.size())) || digits.empty()) return std::string(digits);
  return Digits(long(text::Val(digits) * 1.61 + 0.5), 3);
}

}  // namespace

WeatherTexts FormatWeather(std::string_view t) {
  WeatherTexts w;
  const std::string u = text::UCase(t);
  const bool metric = G.set.MetricOn;
  if (text::MidView(t, 5, 1) == "/") {
    const int g = text::InStr(9, u, "G");
    std::string gust = "g...";
    if (g > 0) gust = text::Mid(t, g, 4);  // as reported, in mph
    w.wind = text::Mid(t, 2, 3) + ":" + Speed(text::MidView(t, 6, 3), metric) + gust + (metric ? "kph " : "mph ");
  }
  if (const int p = text::InStr(9, u, "T"); p > 0) {
    const std::string f = text::Mid(t, p + 1, 3);
    if (metric)
      w.temperature = (IsTemperature(t, p + 1) ? Celsius(f) : f) + DegreeSign + "C  ";
    else
      w.temperature = f + DegreeSign + "F ";
  }

  w.rain = text::Space(8);
  // A dew point is a "D" followed by a temperature (the "d" of a source tag is not one).
  if (const int p = text::InStr(9, u, "D"); p > 0 && p < 30 && IsTemperature(t, p + 1)) {
    const std::string f = text::Mid(t, p + 1, 3);
    w.rain = "Dew" + (metric ? Celsius(f) : f) + DegreeSign;
  }
  const int r = text::InStr(9, u, "R");
  const int hash = text::InStr(9, u, "#");
  const int p = text::InStr(9, u, "P");
  if (r > 0 && r < 18 && AllDigits(t, r + 1, 3) && text::MidView(t, r + 1, 3) != "000") {
    w.rain = "R0" + text::Mid(t, r + 1, 1) + "." + text::Mid(t, r + 2, 2) + "\"";
  } else if (hash > 0 && hash < 20 && AllDigits(t, hash + 1, 4)) {
    w.rain = "#" + text::Mid(t, hash + 1, 2) + "." + text::Mid(t, hash + 3, 2) + "\"";
  } else if (p > 0 && p < 27 && AllDigits(t, p + 1, 3)) {
    w.rain = text::Mid(t, p, 1) + "0" + text::Mid(t, p + 1, 1) + "." + text::Mid(t, p + 2, 2) + "\"";
  }

  // The barometer: five digits are millibars and tenths; four digits (the METAR import writes
  // "b" and the last four digits of the pressure in tenths) and three digits lack the leading
  // "1" of pressures from 1000 mb up.
  if (const int b = text::InStr(9, u, "B"); b > 0 && b < 33) {
    const std::string f = text::Mid(t, b + 1, 5);
    const std::string prefix = !f.empty() && f[0] > '1' ? " " : "1";
    if (AllDigits(f, 1, 5))
      w.barometer = text::Left(f, 4) + "." + text::Mid(f, 5, 1);
    else if (AllDigits(f, 1, 4))
      w.barometer = prefix + text::Left(f, 3) + "." + text::Mid(f, 4, 1);
    else if (AllDigits(f, 1, 3))
      w.barometer = prefix + text::Left(f, 3) + ".0";
  }
  return w;
}

std::string WeatherLine(std::string_view row) {
  const WeatherTexts w = FormatWeather(text::MidView(row, ColSymbol));
  std::string line(text::MidView(row, 1, 9));
  if (w.wind.empty()) return line + "No WX reported";
  return line + w.wind + w.temperature + w.rain + " " + w.barometer;
}

}  // namespace kelm
