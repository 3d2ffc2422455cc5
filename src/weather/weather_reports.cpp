// Received weather (see weather_reports.h). Both kinds of report leave the station's position as
// it is (a raw record carries none) and replace the whole tail of the row, which column 10 "%" of
// the work row asks the commit for.
#include "weather/weather_reports.h"

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/line_clock.h"
#include "decode/station_table.h"
#include "text/text.h"
#include "weather/weather_alarms.h"
#include "weather/weather_text.h"

namespace kelm {

bool RawWeatherData(std::string_view call9, std::string& line, int n, int start) {
  auto& d = G.dec;
  d.rx.PacketTag = "WX:";
  const std::string wx = ConvertWeather(true, text::MidView(line, start), 0, n);
  if (wx.empty() || wx[0] != '_') return true;  // not a record after all: nothing to file
  d.CurStation = FindStation(call9);
  if (d.CurStation < 0) AddStation(call9);
  if (d.CurStation < 0) return true;
  StationRow row = d.StationLine[size_t(d.CurStation)];
  row.SetMid(ColMark, "%@");
  row.SetMid(ColTime, ZuluStamp());
  row.SetMid(ColSymbol, text::Pad(wx, StationRow::Width - ColSymbol + 1));
  d.rx.RowUpdate.assign(row.View());
  d.rx.CommitRowFlag = true;
  WeatherAlarmCheck(d.CurStation, row.View());
  return true;
}

bool PositionlessWeather(std::string& line, int headerEnd) {
  auto& d = G.dec;
  const std::string_view payload = text::MidView(line, headerEnd + 1);
  if (payload.size() < 15 || payload[9] != 'c' || payload[13] != 's') return false;
  if (d.CurStation < 0 || d.CurStation > d.StationTop) return false;
  StationRow row = d.StationLine[size_t(d.CurStation)];
  std::string wx = "_";
  wx.append(text::MidView(payload, 11, 3));
  wx += '/';
  wx.append(text::MidView(payload, 15));
  row.SetMid(ColSymbol, text::Pad(wx, StationRow::Width - ColSymbol + 1));
  row.SetMid(ColTime, text::MidView(payload, 4, 6));  // day, hour and minute of the report
  row.Set(ColMark, '%');
  d.rx.RowUpdate.assign(row.View());
  d.rx.CommitRowFlag = true;
  d.rx.PacketTag = "WX:";
  WeatherAlarmCheck(d.CurStation, row.View());
  return true;
}

}  // namespace kelm
