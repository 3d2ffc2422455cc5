// Power-height-gain, DF report, DF unit and fade points (see df.h).
#include "decode/df.h"

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/df_bearing.h"
#include "decode/handoffs.h"
#include "decode/line_clock.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "platform/platform.h"
#include "serial/ports.h"
#include "text/text.h"

namespace kelm {

using text::InStr;
using text::MidView;

namespace {

constexpr int FloodCount = 254;   // this many bytes waiting: the unit is flooding the port
constexpr int FloodBlock = 80;    // bytes dropped at a time while it floods
constexpr int MaxDfLines = 1000;  // lines of one reading at most (the 2 s bound is the other)

int Digit(double v) {
  if (!std::isfinite(v)) return 0;
  return int(std::clamp(std::floor(v), 0.0, 9.0));
}

// Asks one number: true when something was typed (`value` then holds it), false when the answer
// was empty, nothing when the question was cancelled with Esc.
std::optional<bool> Answered(std::string_view prompt, float& value) {
  const std::optional<std::string> answer = AskNumber(prompt, value);
  if (!answer) return std::nullopt;
  return !answer->empty();
}

// The sums of the unit vectors of the bearing samples.
struct Samples {
  double s = 0, c = 0;  // sums of sin and cos of the angles
  int count = 0;
  void Add(double angle) {
    s += std::sin(angle);
    c += std::cos(angle);
    ++count;
  }
};

// A Doppler unit's lines: the bearing after "%" (or the whole line); 361 and more are no bearing.
void ReadDopplerLines(std::string& in, Samples& samples) {
  const double start = platform::EpochNow();
  for (int n = 0; n < MaxDfLines && platform::EpochNow() - start <= 2; ++n) {
    in += AuxReadAll();
    if (in.size() < 6) break;
    const size_t cr = in.find('\r');
    if (cr == std::string::npos) break;  // the rest of the line comes with the next reading
    std::string_view line(in.data(), cr);
    while (!line.empty() && static_cast<unsigned char>(line.front()) < 32) line.remove_prefix(1);
    const int pct = InStr(line, "%");
    const double b = text::Val(pct > 0 ? MidView(line, pct + 1) : line);
    in.erase(0, cr + 1);
    if (b >= 361) continue;
    samples.Add(1.5707 - b / 57.3);
  }
}

// A 16-direction unit: every character is a sample in steps of 22.5 degrees.
void ReadVectorChars(std::string& in, Samples& samples) {
  in += AuxReadAll();
  for (const char ch : in) {
    const int code = static_cast<unsigned char>(ch);
    if (code >= '@' && code <= 'O')
      samples.Add(1.5707 - (code - 64) * 0.3927);
    else if (code >= '`' && code <= 'o')
      samples.Add(1.5707 - (112 - code) * 0.3927);
  }
  in.clear();
}

}  // namespace

int PowerDigit(float watts) {
  if (watts < 0) return 1;
  return Digit(std::sqrt(double(watts)));
}

int HeightDigit(float feet) {
  if (!(feet > 0)) return 0;
  return Digit(std::log2(double(feet) / 10) + 0.5);
}

int GainDigit(float decibels) {
  return decibels < 1 ? 0 : Digit(decibels);
}

int DirectivityDigit(float degrees) {
  return degrees < 1 ? 0 : Digit(double(degrees) / 45 + 0.5);
}

void WritePhg(PhgMode mode, int first, int h, int g, int d, StationRow& row) {
  if (row.At(ColSymbol) == 'l') return;  // an area object has no room for it
  std::string ext = mode == PhgMode::Phg ? "PHG" : "DFS";
  for (const int digit : {first, h, g, d}) ext += char('0' + std::clamp(digit, 0, 9));
  ext += '/';
  const std::string_view kind = row.Mid(ColComment, 3);
  if (kind != "PHG" && kind != "DFS" && row.At(41) != '/') {
    const std::string comment(row.Mid(ColComment));
    row.SetMid(46, comment);
  }
  row.SetMid(ColComment, ext);
}

bool EnterPhg(PhgMode mode, StationRow& row) {
  float n = 0;
  int first;
  if (mode == PhgMode::Phg) {
    n = 10;
    const std::optional<bool> power = Answered("XMIT power in watts [10]", n);
    if (!power) return false;
    first = *power ? PowerDigit(n) : 3;
  } else {
    if (!Answered("Signal strength 0-9 (0 means not heard)", n)) return false;
    first = std::isfinite(n) ? std::clamp(int(std::trunc(std::clamp(n, -1.0f, 9.0f))), 0, 9) : 0;
  }
  n = 20;
  const std::optional<bool> height = Answered("Height-Above-Average-Terrain in feet [20]", n);
  if (!height) return false;
  const int h = *height ? HeightDigit(n) : 1;
  n = 3;
  const std::optional<bool> gain = Answered("Antenna GAIN in dB [3]", n);
  if (!gain) return false;
  const int g = *gain ? GainDigit(n) : 3;
  n = 0;
  const std::optional<bool> horizon = Answered("Direction of your best horizon (0=omni, 360=north, etc)", n);
  if (!horizon) return false;
  const int d = *horizon ? DirectivityDigit(n) : 0;
  WritePhg(mode, first, h, g, d, row);
  return true;
}

bool EnterDfReport(StationRow& row) {
  std::string answer;
  float n = 0;
  if (!AskLine(answer, n, "DF Bearing (0=OMNI, 360=N. End with R if Relative, M if Mag)")) return false;
  answer = text::Trim(answer);
  if (answer.empty()) return true;
  if (answer == "0") {
    StationRow edited = row;
    if (!EnterPhg(PhgMode::Dfs, edited)) return false;
    row = edited;
    row.SetMid(45, "/       /");
    return true;
  }
  const std::string bearing = BearingText(answer);
  if (bearing == "000") return true;
  answer.clear();
  if (!AskLine(answer, n, "Enter Quality (1 to 8) [8]")) return false;
  char quality = answer.empty() ? '8' : answer[0];
  if (quality < '0' || quality > '9') quality = '?';
  row.Set(ColSymbol, '\\');
  std::string ext = "/" + bearing + "/9";
  ext += RangeDigit(G.set.ViewRange);
  ext += quality;
  ext += "/DFreport";
  row.SetMid(45, text::Pad(ext, 80 - 45 + 1));
  const float now = Now();
  G.dec.BeamHeadingTime = now > 0 ? now : 0.01f;  // 0 means no beam heading
  // The report goes out now and then again at short intervals, decaying from 5 s.
  SetNextPositionDue(now);
  SetPositionPeriod(5);
  return true;
}

void ReadDfUnit(int mode, float elapsedSeconds) {
  auto& d = G.dec;
  if (mode != 2) return;  // the DSR-signalled unit sends its bearing as a line on the TNC port
  std::string& in = d.DfInput;
  auto waiting = [&] { return int(in.size()) + AuxBytesWaiting(); };
  // A flooding unit: what waits is taken at once and only the newest bytes are kept.
  if (waiting() >= FloodCount) {
    in += AuxReadAll();
    const size_t blocks = (in.size() - (FloodCount - 1) + FloodBlock - 1) / FloodBlock;
    in.erase(0, std::min(in.size(), blocks * FloodBlock));
  }
  if (waiting() < 8) WaitSeconds(1);

  Samples samples;
  const bool doppler = G.set.DfUnitKind == 98 || G.set.DfUnitKind == 99;
  if (doppler)
    ReadDopplerLines(in, samples);
  else
    ReadVectorChars(in, samples);
  if (samples.count == 0) return;

  // A Doppler reading counts four hits a line. The quality compares the vector sum with the raw
  // number of samples (8 when all of them agree): against the hit count, four times larger for a
  // Doppler unit, the quality could never rise above 0.
  const float refresh = std::max(G.set.AuxRefreshSecs, 1.0f);
  const int hits = std::min(8, int((doppler ? 4 : 1) * samples.count / refresh));
  const double n = samples.count;
  const int quality = std::min(8, int((samples.s * samples.s + samples.c * samples.c) / (n * n) * 8 + 1e-6));
  double turn = 0;
  if (samples.c != 0)
    turn = std::atan(samples.s / samples.c);
  else if (samples.s != 0)
    turn = samples.s > 0 ? 1.5707963 : -1.5707963;
  // Rounded to the nearest degree: the integer part would turn every bearing up to a degree
  // anticlockwise.
  const double bearing = std::floor((samples.c > 0 ? 90 : 270) - turn * 57.3 + 0.5);
  DfBearing(float(bearing), hits, char('0' + quality), doppler ? "/DSInc DF" : "/VECTR DF", G.dec.WorkLine);
  if (elapsedSeconds > G.set.AuxTransmitSecs) SetNextPositionDue(Now());
}

bool AddFadePoint(std::string_view positionText, std::string& row) {
  auto& d = G.dec;
  std::string answer;
  float n = 0;
  if (!AskLine(answer, n, "New Antenna or Rcvr configuration (Y/N)?  [N]")) return false;
  if (!answer.empty() && answer[0] == 'Y') {
    d.FadeConfig += 1;
    d.FadePointNo = 0;
    if (d.FadeConfig > 26) d.FadeConfig = 1;
  }
  d.FadePointNo += 1;
  if (d.FadePointNo > 9) d.FadePointNo = 0;
  std::string name = "(" + OwnCallCore() + ")";
  name += char(65 + d.FadeConfig);
  name += char('0' + d.FadePointNo);
  ReadLineClock();
  row = text::Pad(name, 9);
  row += " +";
  row += ZuluStamp();
  row += text::Pad(positionText, 18);
  row += "/Fade point";
  return true;
}

void FadePointKey(float lat, float lon) {
  std::string row;
  if (!AddFadePoint(LatLonText(lat, lon, '/'), row)) return;
  const int i = AddStation(text::LeftView(row, 9));
  CommitStationRow(i, StationRow(row));
}

std::vector<int> DfsDrawOrder() {
  const auto& d = G.dec;
  auto rank = [&](int i) {
    const char s = d.StationLine[size_t(i)].At(41);
    return (s >= '1' && s <= '9') ? s - '0' : s == '0' ? 10 : 11;
  };
  std::vector<int> order;
  for (int i = 0; i <= d.StationTop; ++i)
    if (d.StationLine[size_t(i)].Mid(ColComment, 3) == "DFS") order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rank(a) < rank(b); });
  return order;
}

}  // namespace kelm
