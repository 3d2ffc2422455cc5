// Direction-finding bearings (see df_bearing.h).
#include "decode/df_bearing.h"

#include <cmath>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/handoffs.h"
#include "decode/line_clock.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "platform/platform.h"
#include "text/text.h"

namespace kelm {

using text::CharAt;
using text::InStr;
using text::LeftView;
using text::MidView;

namespace {

// Brings a bearing into 0..360 (one turn either way, as entered values need at most).
float OneTurn(float b) {
  // 370 becomes 10 and -5 becomes 355, while 0 and 360 both pass unchanged.
  if (b > 360) b -= 360;
  if (b < 0) b += 360;
  return b;
}

// Leaves the bearing as an object at the current position: the own row with speed "000".
void LeaveBearingObject(const StationRow& own) {
  auto& d = G.dec;
  d.DfObjectCount += 1;
  // Three characters of the call and at most six of the running count fill the 9-column name.
  const std::string name = text::Pad(OwnCallCore() + text::Left(text::NumBare(d.DfObjectCount), 6), 9);
  // AddStation moves CurStation to the new row, so the caller's value is put back at the end.
  const int saved = d.CurStation;
  AddStation(name);
  StationRow& row = d.StationLine[size_t(d.CurStation)];
  row = name + " *" + std::string(own.Mid(ColTime));
  row.SetMid(42, "000");
  d.CurStation = saved;
}

}  // namespace

std::string OwnCallCore() {
  const std::string_view call = G.dec.StationLine[0].Mid(1, 9);
  int end = InStr(call, "-");
  // Columns count from 1: "K1ABC-9" has its dash at 6 and gives "ABC"; "KB1ABC" has none, so the
  // blank at 7 ends it.
  if (end < 5 || end > 7) end = InStr(5, call, " ");
  if (end == 0) end = int(call.size()) + 1;
  return std::string(MidView(call, end - 3, 3));
}

char RangeDigit(float range) {
  if (!(range > 0) || !std::isfinite(range)) return '0';
  // The small addend keeps an exact power of two from falling a step short; 8 gives '3', 1024
  // gives 10 and so '1'.
  const double v = std::floor(std::log2(double(range)) + 0.00001);
  return v < 1 ? '0' : text::NumBare(v)[0];
}

void DfBearing(float bearing, int hits, char quality, std::string_view tag, StationRow& row) {
  if (!std::isfinite(bearing)) bearing = 0;
  bearing += G.dec.VehicleHeading;
  if (bearing > 360) bearing -= 360;
  if (std::round(bearing) == 0) bearing = 1;  // 0 is kept for omni
  if (hits < 0) hits = 0;
  if (hits > 9) hits = 9;
  // Bearing 350 with heading 20, one hit, map range 8 and quality '5' gives "010/135".
  std::string t = DigitsText(bearing, 3);
  t += '/';
  t += char('0' + hits);
  t += RangeDigit(G.set.ViewRange);
  t += quality;
  row.Set(ColSymbol, '\\');
  row.SetMid(45, text::Pad("/" + t + std::string(tag), 80 - 45 + 1));
  ShowPromptLine("DF Bearing and Hits-Quality = " + t);
  const bool gps = G.set.GpsOn || G.set.GpsPortMode != 0;
  // Runs after the row is filled, so the object copies the new bearing along with the position.
  if (gps && text::Val(row.Mid(42, 3)) != 0) LeaveBearingObject(row);
}

std::string BearingText(std::string_view input) {
  const std::string answer = text::UCase(text::Trim(input));
  // "350R" with heading 20 makes 370, which OneTurn brings to 010.
  float value = float(text::Val(answer));
  if (answer.ends_with("R")) {
    if (G.dec.VehicleHeading == 0) {
      ShowWarning("Vehicle HEADING is ZERO!  Use INPUT-MY-HEADING to set!");
      value = 0;
    } else {
      value += G.dec.VehicleHeading;
    }
  } else if (answer.ends_with("M")) {
    value += G.set.MagVar;
  }
  return DigitsText(OneTurn(value), 3);
}

void ReadDfTncLine(std::string_view line) {
  auto& d = G.dec;
  const int p = InStr(LeftView(line, 2), "%");
  if (p == 0) return;
  // In "%123/5" the bearing is 123, the character after it is skipped and the quality is 5.
  const float bearing = float(text::Val(MidView(line, p + 1, 3)));
  const int q = CharAt(line, p + 5);
  const char quality = (q >= '0' && q <= '9') ? char(q) : '?';
  if (bearing == d.LastDfTncBearing) return;
  const float now = Now();
  // Only a change that follows a long enough quiet spell brings the report forward; every change
  // restarts that spell, while repeated bearings returned above do not.
  if (std::fabs(now - d.LastDfTncChangeTime) > G.set.AuxTransmitSecs) SetNextPositionDue(now);
  d.LastDfTncChangeTime = now;
  d.LastDfTncBearing = bearing;
  d.CurStation = 0;
  // Work on a copy, so that CommitStationRow still finds the old row to merge into.
  StationRow own = d.StationLine[0];
  DfBearing(bearing, 1, quality, "/DFjr", own);
  CommitStationRow(0, own);
}

void ExpireBeamHeading() {
  auto& d = G.dec;
  // A BeamHeadingTime of 0 means there is no heading to cancel.
  if (d.BeamHeadingTime == 0 || std::fabs(Now() - d.BeamHeadingTime) <= 7200) return;
  d.StationLine[0].SetMid(ColComment, text::Pad("Beam heading canceled after 2 hours", 80 - ColComment + 1));
  d.BeamHeadingTime = 0;
}

}  // namespace kelm
