// METAR and TAF import (see metar.h). A report's groups are read by their form rather than by
// fixed columns: the wind group «dddff[Gff]KT» (direction may be VRB), the temperature group
// «[M]tt/[M]dd», the sea-level pressure «SLPppp» in the remarks. The station line from column 38
// then reads «ddd/sss» «gXXX» «tXXXdXXX» «bXXXX» "/" and the report's first five characters, so
// its wind, gust and temperature stand where every weather text has them.
#include "weather/metar.h"

#include <cmath>
#include <vector>

#include "core/errors.h"
#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "platform/files.h"
#include "text/text.h"
#include "ui/prompts.h"
#include "weather/weather_state.h"

namespace kelm {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// A number with three digits and leading zeros; a negative one has "-" as its first digit.
std::string Three(long v) {
  if (v < 0) {
    v = std::min(-v, 99L);
    return std::string("-") + char('0' + v / 10) + char('0' + v % 10);
  }
  v = std::min(v, 999L);
  std::string s = std::to_string(v);
  return std::string(3 - s.size(), '0') + s;
}

// One group of the report: its text and the column it starts at.
struct Group {
  std::string_view text;
  int col = 0;  // 0: none
};

std::vector<Group> Groups(std::string_view line) {
  std::vector<Group> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back({line.substr(start, i - start), int(start) + 1});
  }
  return out;
}

// The wind group «dddff[Gff]KT»: direction, speed and gust in knots (gust -1 when none).
bool WindGroup(std::string_view g, std::string& direction, long& knots, long& gust) {
  if (g.size() < 7 || !g.ends_with("KT")) return false;
  const std::string_view dir = g.substr(0, 3);
  if (!(AllDigits(dir) || dir == "VRB")) return false;
  std::string_view rest = g.substr(3, g.size() - 5);
  const size_t gAt = rest.find('G');
  const std::string_view speed = rest.substr(0, gAt);
  if (speed.size() < 2 || speed.size() > 3 || !AllDigits(speed)) return false;
  gust = -1;
  if (gAt != std::string_view::npos) {
    const std::string_view gs = rest.substr(gAt + 1);
    if (gs.size() < 2 || gs.size() > 3 || !AllDigits(gs)) return false;
    gust = long(text::Val(gs));
  }
  direction = std::string(dir);
  knots = long(text::Val(speed));
  return true;
}

// Knots as whole miles per hour (the unit of the speed fields of every weather text).
long KnotsToMph(long knots) { return std::lround(double(knots) * 1.15078); }

// A temperature of the report («tt» or «Mtt», degrees C) as whole degrees F.
bool Fahrenheit(std::string_view c, long& f) {
  const bool minus = !c.empty() && c[0] == 'M';
  const std::string_view digits = minus ? c.substr(1) : c;
  if (digits.size() != 2 || !AllDigits(digits)) return false;
  long whole = long(std::floor(text::Val(digits) * 9 / 5));
  f = (minus ? -whole : whole) + 32;
  return true;
}

// The temperature group «[M]tt/[M]dd» as «tXXXdXXX» (dots for a part not reported).
bool TemperatureGroup(std::string_view g, std::string& out) {
  const size_t slash = g.find('/');
  if (slash == std::string_view::npos || g.find('/', slash + 1) != std::string_view::npos) return false;
  long t = 0, d = 0;
  if (!Fahrenheit(g.substr(0, slash), t)) return false;
  const bool dew = Fahrenheit(g.substr(slash + 1), d);
  if (!dew && slash + 1 != g.size()) return false;
  out = "t" + Three(t) + "d" + (dew ? Three(d) : std::string("..."));
  return true;
}

}  // namespace

int ApplyWeatherReport(std::string line, int startIndex) {
  auto& d = G.dec;
  int s = 0;
  if (line.starts_with("METAR") || line.starts_with("SPECI"))
    s = 8;
  else if (line.starts_with("TAF "))
    s = 6;
  else
    return 0;
  if (text::MidView(line, 4, 5) == " AMD ") line.erase(4, 4);  // TAF AMD: amended, same layout
  const std::string_view key = text::MidView(line, s, 4);
  if (key.size() < 4) return 0;
  int index = -1;
  for (int i = std::max(startIndex, 0); i <= d.StationTop; ++i)
    if (d.StationLine[size_t(i)].Mid(1, 4) == key) {
      index = i;
      break;
    }
  if (index < 0) return 0;
  (s == 8 ? G.wx.MetarCount : G.wx.TafCount) += 1;

  StationRow& row = d.StationLine[size_t(index)];
  row.SetMid(ColTime, text::Pad(text::MidView(line, s + 4, 7), 7));

  // The groups after the identifier and the time.
  const std::vector<Group> groups = Groups(line);
  std::string wind = "no wind", gust = "g...", temperature = "t...d...", pressure;
  int afterWind = 0;  // column after the wind group, 0 none
  bool inRemarks = false;
  for (size_t i = 2; i < groups.size(); ++i) {
    const std::string_view g = groups[i].text;
    if (g == "RMK") inRemarks = true;
    std::string dir;
    long knots = 0, gustKnots = -1;
    if (afterWind == 0 && !inRemarks && WindGroup(g, dir, knots, gustKnots)) {
      wind = dir + "/" + Three(KnotsToMph(knots));
      if (gustKnots >= 0) gust = "g" + Three(KnotsToMph(gustKnots));
      afterWind = groups[i].col + int(g.size());
    } else if (temperature == "t...d..." && !inRemarks && s == 8) {
      TemperatureGroup(g, temperature);
    }
    if (inRemarks && pressure.empty() && g.size() == 6 && g.starts_with("SLP") && AllDigits(g.substr(3)))
      pressure = std::string(g[3] > '5' ? "b9" : "b0") + std::string(g.substr(3));
  }
  row.SetMid(ColComment, text::Pad(wind + gust + temperature + pressure + "/" + text::Left(line, 5),
                                   StationRow::Width - ColComment + 1));

  // The rest of the report (after the wind group, else after the time) in the latest-status list.
  const std::string call(row.Mid(1, 9));
  int k = FindStatusLine(call);
  if (k < 0) k = AddStatusLine(call);
  if (k >= 0) {
    const int from = afterWind > 0 ? afterWind + 1 : s + 12;
    d.StatusLines[size_t(k)].SetMid(18, text::Pad(text::MidView(line, from, 62), 63));
  }
  return s;
}

void ImportMetar() {
  std::string answer;
  float unused = 0;
  if (!AskLine(answer, unused, "Enter filename for METAR text if other than METAR.TXT")) return;  // Esc
  const std::string name = answer.empty() ? std::string("METAR.TXT") : text::Trim(answer);
  G.diag.LastOperation = "in ImportMetar";
  G.diag.FileName = name;
  std::vector<std::string> lines;
  if (!Guarded([&] { return platform::ReadLines(name, lines, !answer.empty()); })) return;
  auto& d = G.dec;
  int start = 0;
  for (int i = 1; i <= d.StationTop; ++i)
    if (d.StationLine[size_t(i)].At(ColSymbol) == 'W') {
      start = i;
      break;
    }
  G.wx.MetarCount = 0;
  G.wx.TafCount = 0;
  for (const std::string& line : lines) ApplyWeatherReport(line, start);
  const auto& wx = G.wx;
  ShowWarning("Updated" + text::NumText(wx.MetarCount + wx.TafCount) + " stations on P-List with" +
              text::NumText(wx.MetarCount) + " METARs and" + text::NumText(wx.TafCount) + " TAFs.");
}

}  // namespace kelm
