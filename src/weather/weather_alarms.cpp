// Weather alarms (see weather_alarms.h). The test reads the fields at their places in the row
// layout of the weather text: wind speed in columns 42-44, the "t" field from column 46, the "r"
// field from column 50.
#include "weather/weather_alarms.h"

#include <cmath>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "platform/screen.h"
#include "text/text.h"
#include "ui/morse.h"
#include "ui/prompts.h"
#include "weather/weather_state.h"
#include "weather/wx_station.h"

namespace kelm {

namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The first letter `letter` (either case) from column `from` on, when it lies in `first`..`last`;
// 0 otherwise.
int FieldAt(std::string_view line, char letter, int from, int first, int last) {
  const int upper = text::InStr(from, line, std::string_view(&letter, 1));
  const char lower = char(letter - 'A' + 'a');
  const int low = text::InStr(from, line, std::string_view(&lower, 1));
  const int p = upper == 0 ? low : (low == 0 ? upper : std::min(upper, low));
  return p >= first && p <= last ? p : 0;
}

// The five limits on one row: high at column 28, low at 37, rain at 43, wind at 49, then the range.
std::string AlarmSummary() {
  const auto& s = G.set;
  std::string row = text::Space(80);
  text::SetMid(row, 1, " WEATHER ALARMS: ");
  text::SetMid(row, 28, text::NumText(s.HighTempLimit));
  text::SetMid(row, 37, text::NumText(s.LowTempLimit));
  text::SetMid(row, 43, text::NumText(s.RainLimitTenths));
  text::SetMid(row, 49, text::NumText(s.WindLimit));
  text::SetMid(row, 55, text::NumText(s.WxAlarmRangeMiles));
  return row;
}

}  // namespace

int WeatherAlarmTest(std::string_view line) {
  const auto& s = G.set;
  const RowPosition pos = RowLatLon(line);
  const float range = s.WxAlarmRangeMiles / 60;
  if (std::fabs(pos.lat - s.CenterLat) >= range || std::fabs(pos.lon - s.CenterLon) >= range) return 0;
  bool alarm = false;
  // A field not reported ("t...", "r...") is no figure and raises no alarm: read as 0 it would
  // raise a low-temperature alarm for every station without a thermometer.
  if (const int t = FieldAt(line, 'T', 45, 46, 52); t > 0) {
    const std::string_view f = text::MidView(line, t + 1, 3);
    if (IsDigit(text::CharAt(f, 1)) || (text::CharAt(f, 1) == '-' && IsDigit(text::CharAt(f, 2)))) {
      const double temp = text::Val(f);
      if (temp >= s.HighTempLimit || temp < s.LowTempLimit) alarm = true;
    }
  }
  if (text::CharAt(line, 41) == '/' && s.WindLimit != 0 && IsDigit(text::CharAt(line, 42))) {
    if (text::Val(text::MidView(line, 42, 3)) >= s.WindLimit) alarm = true;
  }
  if (const int r = FieldAt(line, 'R', 49, 50, 61); r > 0 && IsDigit(text::CharAt(line, r + 1))) {
    if (text::Val(text::MidView(line, r + 1, 2)) >= s.RainLimitTenths) alarm = true;
  }
  return alarm ? 12 : 0;
}

bool WeatherAlarmCheck(int index, std::string_view row) {
  auto& d = G.dec;
  if (index < 0 || index > d.StationTop) return false;
  const std::string call(text::MidView(row, 1, 9));
  if (WeatherAlarmTest(row) != 12) {
    G.wx.AlarmCalls.erase(call);
    return false;
  }
  if (!G.wx.AlarmCalls.insert(call).second) return false;  // still beyond the limit: raised already
  G.dec.AlarmStation = index;
  d.StationLine[size_t(index)].Set(ColMark, 'A');
  PlayMorse("WX");
  return true;
}

void WeatherAlarmMenu() {
  auto& s = G.set;
  auto& scr = platform::Screen();
  const int row = G.scr.ScreenRows - 1;
  scr.PrintAt(row, 1, AlarmSummary());
  std::string key;
  AskKey(key, "Change settings: HighT, LowT, Rain, Wind, rAnge, CLEAR-alarm, ZeroRn");
  const char k = AnswerLetter(key);
  switch (k) {
    case 'H':
      AskNumber("High TEMP limit", s.HighTempLimit);
      break;
    case 'L':
      AskNumber("Low TEMP limit", s.LowTempLimit);
      break;
    case 'R':
      AskNumber("Rain limit in TENTHS", s.RainLimitTenths);
      break;
    case 'W':
      AskNumber("Wind alarm threshold", s.WindLimit);
      break;
    case 'A':
      AskNumber("Range in miles", s.WxAlarmRangeMiles);
      break;
    case 'C':
      if (G.dec.AlarmStation >= 0 && G.dec.AlarmStation <= G.dec.StationTop)
        G.dec.StationLine[size_t(G.dec.AlarmStation)].Set(ColMark, ' ');
      G.dec.AlarmStation = -1;
      break;
    case 'Z':
      RestartRainHistory();
      break;
    default:
      break;
  }
  scr.PrintAt(row, 1, AlarmSummary());
}

}  // namespace kelm
