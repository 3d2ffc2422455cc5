// Beaconing by speed and turns (see speed_beacon.h).
#include "transmit/speed_beacon.h"

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "decode/station_table.h"
#include "text/text.h"
#include "transmit/transmit_state.h"

namespace kelm {

namespace {

constexpr float MphPerKnot = 1.15078f;
constexpr float TurnReadSecs = 5;  // longest GPS read period while beaconing by speed and turns

}  // namespace

SpeedBeaconParams SpeedBeaconSettings() {
  const auto& s = G.set;
  return {s.SpeedBeaconLowMph, s.SpeedBeaconSlowSecs, s.SpeedBeaconHighMph, s.SpeedBeaconFastSecs,
          s.TurnMinDegrees,    s.TurnSlope,           s.TurnMinSecs};
}

float SpeedBeaconPeriod(const SpeedBeaconParams& p, float mph) {
  if (!(mph > p.lowMph)) return p.slowSecs;
  if (mph >= p.highMph) return p.fastSecs;
  // Never slower than the slow period: with the defaults the formula gives 36 min just above 5 mph.
  return std::min(p.slowSecs, p.fastSecs * p.highMph / mph);
}

std::optional<float> TurnThreshold(const SpeedBeaconParams& p, float mph) {
  if (!(mph > p.lowMph)) return std::nullopt;
  return p.turnMinDegrees + p.turnSlope / mph;
}

float CourseChange(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180 ? 360 - d : d;
}

SpeedBeaconReason SpeedBeaconRule(const SpeedBeaconParams& p, float sinceLast, float mph, float course,
                                  float lastCourse) {
  if (sinceLast >= SpeedBeaconPeriod(p, mph)) return SpeedBeaconReason::Period;
  const auto threshold = TurnThreshold(p, mph);
  if (threshold && sinceLast >= p.turnMinSecs && CourseChange(course, lastCourse) > *threshold)
    return SpeedBeaconReason::Turn;
  return SpeedBeaconReason::None;
}

bool SpeedBeaconActive() {
  return G.set.SpeedBeaconOn && (G.set.GpsOn || G.set.GpsPortMode != 0);
}

void OwnSpeedAndCourse(float& mph, float& course) {
  mph = course = 0;
  // «CCC/SSS» after the symbol: course in degrees, speed in knots, as the GPS gave them.
  const std::string cs(G.dec.StationLine[0].Mid(ColComment, 7));
  if (cs.size() != 7 || cs[3] != '/') return;
  for (size_t i = 0; i < 7; ++i)
    if (i != 3 && (cs[i] < '0' || cs[i] > '9')) return;
  course = float(text::Val(cs.substr(0, 3)));
  mph = float(text::Val(cs.substr(4, 3))) * MphPerKnot;
}

bool SpeedBeaconStepDue() {
  auto& tx = G.tx;
  const float now = Now();
  if (!tx.SpeedBeaconSent) return now > tx.NextPositionDue;
  float mph = 0, course = 0;
  OwnSpeedAndCourse(mph, course);
  const SpeedBeaconParams p = SpeedBeaconSettings();
  const float since = SecondsSince(tx.SpeedBeaconAt);
  if (SpeedBeaconRule(p, since, mph, course, tx.SpeedBeaconCourse) != SpeedBeaconReason::None) return true;
  const float left = SpeedBeaconPeriod(p, mph) - since;
  // Something else set the due time (a query, midnight): when it is sooner than the rule's, it stands.
  if (tx.NextPositionDue != tx.SpeedBeaconDue && tx.NextPositionDue - now < left) return now > tx.NextPositionDue;
  tx.NextPositionDue = tx.SpeedBeaconDue = now + left;
  return false;
}

void SpeedBeaconSent() {
  auto& tx = G.tx;
  float mph = 0, course = 0;
  OwnSpeedAndCourse(mph, course);
  tx.SpeedBeaconSent = true;
  tx.SpeedBeaconAt = Now();
  tx.SpeedBeaconCourse = course;
  tx.NextPositionDue = tx.SpeedBeaconDue = tx.SpeedBeaconAt + SpeedBeaconPeriod(SpeedBeaconSettings(), mph);
}

float GpsReadPeriod() {
  return SpeedBeaconActive() ? std::min(G.set.AuxRefreshSecs, TurnReadSecs) : G.set.AuxRefreshSecs;
}

}  // namespace kelm
