// The own weather station on the aux port (see wx_station.h). Ultimeter and U-II stations send
// text records ("!!" and 4-digit hexadecimal fields, or "#"/"*" and shorter fields) on their own;
// a Davis station answers "LOOP" with a binary record after a header byte of code 1. The record
// goes through the converter with a ":" in front, the place the ":" of a received packet takes.
#include "weather/wx_station.h"

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "decode/handoffs.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "platform/platform.h"
#include "serial/ports.h"
#include "text/text.h"
#include "ui/prompts.h"
#include "weather/weather_alarms.h"
#include "weather/weather_state.h"
#include "weather/weather_text.h"

namespace kelm {

namespace {

constexpr int DavisHeader = 1;     // the byte before a Davis LOOP record
constexpr int DavisRecordLength = 15;
constexpr int MaxDavisSearch = 1000;  // bytes read while looking for the header
constexpr double LineWaitSeconds = 1;  // longest wait for the end of a record (the keys wait meanwhile)

// The record in one line from the port: leading line feeds and noise before "!!", "#" or "*"
// dropped, trailing control characters and blanks too; "" when the line holds none of them.
std::string TextRecord(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  line = line.substr(0, end);
  size_t at = line.find("!!");
  if (at == std::string_view::npos) at = line.find_first_of("#*");
  if (at == std::string_view::npos) {
    size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) < ' ') ++start;
    return std::string(line.substr(start));  // not a record: shown as it came
  }
  return ":" + std::string(line.substr(at));
}

// A text record of a length the converter knows (the ":" in front counted).
bool KnownLength(const std::string& record) {
  const size_t n = record.size();
  return n == 15 || n == 43 || n == 47 || n == 51 || n == 55;
}

// The last complete record an Ultimeter sent, read line by line until fewer than 20 characters
// wait. Noise or a partial record first does not count as the reading: the next line is waited
// for (within LineWaitSeconds), so a reading is not lost to a burst of noise.
std::string ReadUltimeter() {
  std::string best;
  bool haveRecord = false;
  const double start = platform::EpochNow();
  for (int lines = 0; lines < 100; ++lines) {
    const double left = LineWaitSeconds - (platform::EpochNow() - start);
    std::string line = AuxReadLine(haveRecord ? 0.2 : std::max(left, 0.05));
    if (line.empty()) break;
    std::string record = TextRecord(line);
    if (KnownLength(record)) {
      best.swap(record);
      haveRecord = true;
    } else if (!haveRecord) {
      best.swap(record);
    }
    if (AuxBytesWaiting() < 20 && (haveRecord || left <= 0)) break;
  }
  return best;
}

// The 15 bytes of a Davis LOOP record, or what arrived instead.
std::string ReadDavis() {
  AuxReadAll();
  AuxWrite(std::string("LOOP") + char(255) + char(255));
  WaitSeconds(1);
  std::string got = AuxReadAll();
  const double start = platform::EpochNow();
  auto complete = [&] {
    const size_t h = got.find(char(DavisHeader));
    return h != std::string::npos && h < size_t(MaxDavisSearch) && got.size() >= h + 1 + DavisRecordLength;
  };
  while (!complete() && got.size() < size_t(MaxDavisSearch) + DavisRecordLength &&
         platform::EpochNow() - start < LineWaitSeconds) {
    platform::IdleChannels(0.1);
    got += AuxReadAll();
  }
  const size_t h = got.find(char(DavisHeader));
  if (h == std::string::npos || h >= size_t(MaxDavisSearch)) return got.substr(0, 40);
  return got.substr(h + 1, DavisRecordLength);
}

// Hardware text made safe to show: control characters become ".".
std::string Printable(std::string_view s) {
  std::string out(text::LeftView(s, 60));
  for (char& c : out)
    if (static_cast<unsigned char>(c) < ' ' || c == 127) c = '.';
  return out;
}

}  // namespace

void ReadWeatherStation() {
  ShowPromptLine("    Getting WX station data");
  const std::string data = G.set.WxStationKind < -3 ? ReadDavis() : ReadUltimeter();
  const size_t len = data.size();
  if (len == 15 || len == 43 || len == 47 || len == 51 || len == 55) {
    const std::string wx = ConvertWeather(false, data, G.set.RainGaugeUnits, 0);
    if (!wx.empty() && wx[0] == '_') {
      StationRow& row = G.dec.WorkLine;
      row.SetMid(ColSymbol, text::Pad(wx, StationRow::Width - ColSymbol + 1));
      row.SetMid(ColTime, OwnTimeStamp());
      row.Set(ColMark, '%');  // the weather text replaces the whole tail of the own row
      WeatherAlarmCheck(0, row.View());
      return;
    }
    if (!wx.empty()) {
      ShowPromptLine(wx);
      return;
    }
  }
  if (!data.empty()) ShowPromptLine(Printable(data));
}

void ShowWeatherLine(int index) {
  if (index < 0 || index > G.dec.StationTop) return;
  ShowPromptLine(WeatherLine(G.dec.StationLine[size_t(index)].View()));
}

void RestartRainHistory() {
  G.wx.RainHistoryOn = false;
}

namespace {

// One figure of the hand entry: three digits (a negative temperature with "-" first), "..." when
// nothing or no number was typed, nothing when the question was cancelled with Esc.
std::optional<std::string> AskField(std::string_view prompt, bool signedValue) {
  float value = 0;
  const std::optional<std::string> answer = AskNumber(prompt, value);
  if (!answer) return std::nullopt;
  if (answer->empty() || !std::isfinite(value)) return "...";
  long v = std::lround(value);
  if (signedValue && v < 0) {
    v = std::min(-v, 99L);
    return std::string("-") + char('0' + v / 10) + char('0' + v % 10);
  }
  v = std::clamp(v, 0L, 999L);
  std::string t = std::to_string(v);
  return std::string(3 - t.size(), '0') + t;
}

}  // namespace

void EnterOwnWeather() {
  // Esc at any figure cancels the entry: nothing is stored or sent.
  std::string direction, speed, gust, temperature, rain;
  const struct {
    const char* prompt;
    bool signedValue;
    std::string& field;
  } figures[] = {{"Wind direction in degrees (360 = North)", false, direction},
                 {"Wind speed in mph", false, speed},
                 {"Gust in mph", false, gust},
                 {"Temperature in degrees F", true, temperature},
                 {"Rain in the last hour in hundredths of an inch", false, rain}};
  for (const auto& f : figures) {
    const std::optional<std::string> figure = AskField(f.prompt, f.signedValue);
    if (!figure) return;
    f.field = *figure;
  }
  if (direction == "000") direction = "360";
  StationRow row = G.dec.StationLine[0];
  const std::string wx = "_" + direction + "/" + speed + "g" + gust + "t" + temperature + "r" + rain +
                         "p.......Manual";  // "ual" at the end marks a report entered by hand
  row.SetMid(ColSymbol, text::Pad(wx, StationRow::Width - ColSymbol + 1));
  row.SetMid(ColTime, OwnTimeStamp());
  row.Set(ColMark, '%');
  CommitStationRow(0, row);
  WeatherAlarmCheck(0, G.dec.StationLine[0].View());
  // A hand entry goes out at once, position and status, and then decays from 15 s.
  OwnReportsDueNow(15);
  ShowWeatherLine(0);
}

}  // namespace kelm
