// Beaconing by speed and turns, for a station with a GPS: the own position goes out at a period
// set by the speed (the slow period below the low speed, the fast one above the high speed, in
// between the fast period times high speed / speed, so the distance between reports stays about
// the same), and at once on a turn sharper than TurnMinDegrees + TurnSlope / speed, but never
// sooner than TurnMinSecs after the last report. Below the low speed turns are not looked at (a
// standing GPS's course wanders). The rule is pure (SpeedBeaconRule) so a drive can be played
// against it; the scheduler's position step uses it through SpeedBeaconStepDue/SpeedBeaconSent.
// Called by: the scheduler (transmit/scheduler.cpp), the main loop's GPS read period.
#pragma once

#include <optional>

namespace kelm {

struct SpeedBeaconParams {
  float lowMph = 5, slowSecs = 1800, highMph = 60, fastSecs = 180;
  float turnMinDegrees = 28, turnSlope = 255, turnMinSecs = 15;
};
// The parameters the settings hold.
SpeedBeaconParams SpeedBeaconSettings();

// Seconds between positions at `mph`.
float SpeedBeaconPeriod(const SpeedBeaconParams& p, float mph);
// The smallest change of course (degrees) that counts as a turn at `mph`; none below the low speed.
std::optional<float> TurnThreshold(const SpeedBeaconParams& p, float mph);
// The change between two courses, 0..180 degrees.
float CourseChange(float a, float b);

// Why a position is due.
enum class SpeedBeaconReason { None, Period, Turn };
// `sinceLast` seconds after the last position (sent at `lastCourse`), moving at `mph` on `course`.
SpeedBeaconReason SpeedBeaconRule(const SpeedBeaconParams& p, float sinceLast, float mph, float course,
                                  float lastCourse);

// True when the station beacons by speed and turns: the setting is on and a GPS is configured.
bool SpeedBeaconActive();
// The own GPS's speed (mph) and course (degrees) from the own row; 0 and 0 without a fix.
void OwnSpeedAndCourse(float& mph, float& course);
// For the position step: true when the position is due now by the rule, or because something else
// (the first report after the port opened, a query, midnight) made NextPositionDue earlier than
// the rule would; keeps NextPositionDue at the rule's time otherwise (the countdown shows it).
bool SpeedBeaconStepDue();
// The position went out now: the rule counts from here.
void SpeedBeaconSent();
// How often the own GPS is read: AuxRefreshSecs, but at least every 5 s while beaconing by speed and
// turns (a turn is seen within that).
float GpsReadPeriod();

}  // namespace kelm
