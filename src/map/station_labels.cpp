// The texts beside the symbols (see station_labels.h). Fields are found the way the weather line
// finds them: searching the upper-cased text from its ninth character for the field letter.
#include "map/station_labels.h"

#include <cmath>

#include "core/state.h"
#include "decode/station_table.h"
#include "map/symbols.h"
#include "text/text.h"

namespace kelm {

namespace {

constexpr char DegreeSign = char(248);  // PC character set

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// `len` characters of `s` from column `col` are all digits.
bool AllDigits(std::string_view s, int col, int len) {
  const std::string_view f = text::MidView(s, col, len);
  if (int(f.size()) != len) return false;
  for (char c : f)
    if (!IsDigit(c)) return false;
  return true;
}

// A number of 0..999 as three characters with leading zeros.
std::string ThreeDigits(long v) {
  std::string s = std::to_string(v < 0 ? 0 : v % 1000);
  return std::string(3 - s.size(), '0') + s;
}

// Degrees Fahrenheit `f` in the metric look: whole degrees Celsius.
std::string Celsius(std::string_view f) {
  return text::NumBare(std::floor(text::Val(f) * 0.555 - 17.26));
}

}  // namespace

WeatherTexts MapWeatherTexts(std::string_view t) {
  WeatherTexts w;
  const std::string u = text::UCase(t);
  const bool metric = G.set.MetricOn;
  if (text::Mid(t, 5, 1) == "/") {
    std::string speed = text::Mid(t, 6, 3);
    if (metric && AllDigits(t, 6, 3)) speed = ThreeDigits(long(text::Val(speed) * 1.61 + 0.5));
    const int g = text::InStr(9, u, "G");
    const std::string gust = g > 0 ? text::Mid(t, g, 4) : std::string("g...");
    w.wind = text::Mid(t, 2, 3) + ":" + speed + gust + (metric ? "kph " : "mph ");
  }
  if (const int p = text::InStr(9, u, "T"); p > 0) {
    const std::string f = text::Mid(t, p + 1, 3);
    w.temperature = metric ? Celsius(f) + DegreeSign + "C  " : f + DegreeSign + "F ";
  }
  if (const int p = text::InStr(9, u, "B"); p > 0 && p < 33) {
    const std::string b = text::Mid(t, p + 1, 5);
    const std::string prefix = !b.empty() && b[0] > '1' ? " " : "1";
    if (text::Mid(b, 4, 1) == "/")
      w.barometer = prefix + text::Left(b, 3) + ".0";
    else if (const std::string fifth = text::Mid(b, 5, 1); fifth == "h" || fifth == "g")
      w.barometer = prefix + text::Left(b, 3) + "." + text::Mid(b, 4, 1);
    else
      w.barometer = text::Left(b, 4) + "." + text::Mid(b, 5, 1);
  }
  return w;
}

std::string StationLabel(const StationRow& row, int format) {
  const std::string_view r = row.View();
  const char code = row.At(ColSymbol);
  if ((code == '_' || code == 'W') && (format == LabelWinds || format == LabelTemps || format == LabelBaro)) {
    const WeatherTexts w = MapWeatherTexts(text::MidView(r, ColSymbol));
    const std::string& value =
        format == LabelWinds ? w.wind : (format == LabelTemps ? w.temperature : w.barometer);
    if (!value.empty()) return std::string(text::MidView(r, 14, 5)) + value;
  }
  if (format == LabelSpdAlt) {
    std::string label(text::MidView(r, ColComment, 7));
    if (const int a = text::InStr(r, "/A="); a > 0)
      label.append("/").append(text::MidView(r, a + 3, 3)).append("k'");
    return label;
  }
  return std::string(text::MidView(r, 1, 9));
}

}  // namespace kelm
