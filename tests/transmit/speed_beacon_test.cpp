// Beaconing by speed and turns: the rule played over drives second by second on a virtual clock
// (standing, town, motorway, a right-angle turn at 30 mph, a slow U-turn, a standing GPS whose
// course wanders), the period and turn threshold at their edges, and the whole station on the
// virtual clock with a GPS on the aux port driving a route: the position reports follow the
// speed and the turns, and a query still brings one forward.
#include "transmit/speed_beacon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/setting_table.h"
#include "core/state.h"
#include "platform/channel.h"
#include "serial/ports.h"
#include "transmit/air_fixture.h"

namespace kelm {
namespace {

// A drive: speed (mph) and course (degrees) at second t.
struct Fix {
  float mph, course;
};
using Drive = std::function<Fix(int t)>;

// The seconds at which the rule sends a position over `seconds` of `drive`, a fix every second
// and the first position at 0.
std::vector<int> Play(const Drive& drive, int seconds, const SpeedBeaconParams& p = {}) {
  std::vector<int> sent{0};
  float lastCourse = drive(0).course;
  for (int t = 1; t <= seconds; ++t) {
    const Fix f = drive(t);
    if (SpeedBeaconRule(p, float(t - sent.back()), f.mph, f.course, lastCourse) == SpeedBeaconReason::None)
      continue;
    sent.push_back(t);
    lastCourse = f.course;
  }
  return sent;
}

float Ramp(int t, int from, int to, float a, float b) {
  if (t <= from) return a;
  if (t >= to) return b;
  return a + (b - a) * float(t - from) / float(to - from);
}

TEST(SpeedBeacon, DrivesGiveTheTimesThePositionGoesOut) {
  struct Case {
    const char* name;
    Drive drive;
    int seconds;
    std::vector<int> sent;
  };
  const Case cases[] = {
      // Below the low speed: the slow period.
      {"standing", [](int) { return Fix{0, 0}; }, 3700, {0, 1800, 3600}},
      // Between the speeds: fast period x high / speed = 180 x 60 / 30.
      {"town at 30 mph", [](int) { return Fix{30, 90}; }, 800, {0, 360, 720}},
      {"town at 45 mph", [](int) { return Fix{45, 90}; }, 500, {0, 240, 480}},
      // Just above the low speed the formula would give 36 min: never slower than the slow period.
      {"crawling at 6 mph", [](int) { return Fix{6, 90}; }, 1900, {0, 1800}},
      // Above the high speed: the fast period.
      {"motorway at 70 mph", [](int) { return Fix{70, 270}; }, 400, {0, 180, 360}},
      // 90 degrees in 6 s at 30 mph: the threshold is 28 + 255/30 = 36.5 degrees, passed at 103 s
      // (45 degrees); the rest of the turn is sent 15 s later, not sooner.
      {"right-angle turn at 30 mph", [](int t) { return Fix{30, Ramp(t, 100, 106, 0, 90)}; }, 300, {0, 103, 118}},
      // 180 degrees in 90 s at 10 mph: threshold 53.5 degrees, crossed three times 27 s apart.
      {"slow U-turn at 10 mph", [](int t) { return Fix{10, Ramp(t, 60, 150, 0, 180)}; }, 400, {0, 87, 114, 141}},
      // Course changes through north count the short way round: 350 to 30 is 40 degrees, past the
      // 32.25 of 60 mph at 34 s.
      {"turn through north at 60 mph", [](int t) { return Fix{60, std::fmod(Ramp(t, 30, 35, 350, 400), 360.0f)}; },
       100, {0, 34}},
      // A standing GPS's course wanders: no turn below the low speed.
      {"standing, course wandering", [](int t) { return Fix{3, float((t / 10) % 2) * 170}; }, 1900, {0, 1800}},
  };
  for (const Case& c : cases) EXPECT_EQ(Play(c.drive, c.seconds), c.sent) << c.name;
}

TEST(SpeedBeacon, PeriodAndThresholdAtTheirEdges) {
  const SpeedBeaconParams p;
  struct Case {
    float mph, period;
    float threshold;  // -1 none
  } cases[] = {
      {0, 1800, -1}, {5, 1800, -1}, {5.5f, 1800, 28 + 255 / 5.5f}, {10, 1080, 53.5f}, {59.9f, 180 * 60 / 59.9f, 28 + 255 / 59.9f},
      {60, 180, 32.25f}, {120, 180, 30.125f}, {std::nanf(""), 1800, -1},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(SpeedBeaconPeriod(p, c.mph), c.period) << c.mph;
    const auto t = TurnThreshold(p, c.mph);
    EXPECT_EQ(t.has_value(), c.threshold >= 0) << c.mph;
    if (t) {
      EXPECT_FLOAT_EQ(*t, c.threshold) << c.mph;
    }
  }
  EXPECT_FLOAT_EQ(CourseChange(350, 10), 20);
  EXPECT_FLOAT_EQ(CourseChange(0, 180), 180);
  EXPECT_FLOAT_EQ(CourseChange(90, 450), 0);
}

TEST(SpeedBeacon, SettingsHaveTheirNamesDefaultsAndBounds) {
  struct Case {
    const char* name;
    double def, min, max;
  } cases[] = {
      {"SpeedBeaconOn", 0, -1, -1},          {"SpeedBeaconLowMph", 5, 1, 100},
      {"SpeedBeaconSlowSecs", 1800, 60, 7200}, {"SpeedBeaconHighMph", 60, 2, 200},
      {"SpeedBeaconFastSecs", 180, 10, 1800},  {"TurnMinDegrees", 28, 5, 180},
      {"TurnSlope", 255, 0, 1000},             {"TurnMinSecs", 15, 5, 600},
  };
  Settings s;
  for (const auto& c : cases) {
    const SettingDef* def = FindSetting(c.name);
    ASSERT_NE(def, nullptr) << c.name;
    EXPECT_EQ(def->file.form, FileForm::Named) << c.name;
    const SettingRef ref = def->Ref(s);
    if (auto* b = std::get_if<bool*>(&ref)) {
      EXPECT_EQ(**b, c.def != 0) << c.name;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<float*>(ref)) << c.name;
    EXPECT_EQ(**std::get_if<float*>(&ref), c.def) << c.name;
    EXPECT_TRUE(WithinBounds(*def, c.min) && WithinBounds(*def, c.max)) << c.name;
    EXPECT_FALSE(WithinBounds(*def, c.min - 1) || WithinBounds(*def, c.max + 1)) << c.name;
  }
}

std::string WithChecksum(const std::string& body) {
  unsigned x = 0;
  for (size_t i = 1; i < body.size(); ++i) x ^= static_cast<unsigned char>(body[i]);
  char buf[8];
  std::snprintf(buf, sizeof buf, "*%02X\r\n", x);
  return body + buf;
}

// The station with a GPS on the aux port that sends an RMC sentence every second of `drive` for
// `seconds`; the position reports it sends, as seconds after the GPS started.
class SpeedBeaconStation : public ::testing::Test {
 protected:
  void Drive(const std::function<Fix(int)>& drive, int seconds) {
    a_.Start();
    auto fake = std::make_unique<platform::FakeChannel>();
    aux_ = fake.get();
    UseAuxChannel(std::move(fake));
    G.set.GpsOn = true;
    G.set.SpeedBeaconOn = true;
    G.set.AuxRefreshSecs = 30;  // read every 5 s all the same, so a turn is seen at once
    a_.st.vb().tonesTakeTime = false;
    t0_ = a_.st.Epoch();
    for (int t = 0; t <= seconds; ++t) {
      const Fix f = drive(t);
      char body[96];
      std::snprintf(body, sizeof body, "$GPRMC,%02d%02d%02d,A,3859.110,N,07629.110,W,%05.1f,%05.1f,010127,,", 10 + t / 3600,
                    t / 60 % 60, t % 60, f.mph / 1.15078, f.course);
      aux_->Script(t0_ + t, WithChecksum(body));
    }
  }
  ~SpeedBeaconStation() override { UseAuxChannel(nullptr); }
  std::vector<double> Positions() const {
    std::vector<double> out;
    for (const auto& f : a_.tnc->Frames())
      if (!f.frame.text.empty() && std::string("!=@/").find(f.frame.text[0]) != std::string::npos)
        out.push_back(f.at - t0_);
    return out;
  }
  std::vector<double> Between(double from, double to) const {
    std::vector<double> out;
    for (double t : Positions())
      if (t >= from && t < to) out.push_back(t);
    return out;
  }
  testing::AirStation a_;
  platform::FakeChannel* aux_ = nullptr;
  double t0_ = 0;
};

// The station's scheduler runs every 4.5 to 5.5 s and reads the GPS every 5 s, so each time may
// come up to about 11 s after the rule's second.
TEST_F(SpeedBeaconStation, PositionsFollowTheSpeedAndTheTurnsOfARoute) {
  Drive(
      [](int t) {
        if (t < 1900) return Fix{0, 0};                             // standing
        if (t < 2500) return Fix{70, 90};                           // motorway
        if (t < 3000) return Fix{30, Ramp(t, 2700, 2703, 90, 180)};  // town, a right angle at 2700 s
        return Fix{10, Ramp(t, 3000, 3090, 180, 0)};               // a slow U-turn
      },
      3200);
  a_.st.RunFor(3200);
  const auto standing = Between(0, 1900);
  ASSERT_EQ(standing.size(), 2u) << ::testing::PrintToString(Positions());
  EXPECT_LT(standing[0], 12);
  EXPECT_NEAR(standing[1] - standing[0], 1800, 6);
  const auto motorway = Between(1900, 2500);
  ASSERT_GE(motorway.size(), 3u);
  EXPECT_LT(motorway[0] - 1900, 12);  // the rate of the new speed counts from the last position
  for (size_t i = 1; i < motorway.size(); ++i) EXPECT_NEAR(motorway[i] - motorway[i - 1], 183, 6);
  const auto turn = Between(2700, 2800);
  ASSERT_FALSE(turn.empty());
  EXPECT_LT(turn[0] - 2700, 12);
  const auto uturn = Between(3000, 3200);
  EXPECT_GE(uturn.size(), 3u) << ::testing::PrintToString(uturn);
  for (size_t i = 1; i < uturn.size(); ++i) EXPECT_GE(uturn[i] - uturn[i - 1], 15);
  // The countdown shows the rule's time.
  EXPECT_GT(G.tx.NextPositionDue - a_.st.Clock(), 0);
  EXPECT_LE(G.tx.NextPositionDue - a_.st.Clock(), 1080 + 1);
}

TEST_F(SpeedBeaconStation, AQueryStillBringsThePositionForward) {
  Drive([](int) { return Fix{0, 0}; }, 400);
  a_.st.RunFor(60);
  ASSERT_EQ(Positions().size(), 1u);
  G.tx.NextPositionDue = a_.st.Clock() + 20;  // as a query does
  a_.st.RunFor(40);
  ASSERT_EQ(Positions().size(), 2u);
  EXPECT_NEAR(Positions()[1], 80, 7);
  // And the slow period counts from that one.
  a_.st.RunFor(200);
  EXPECT_EQ(Positions().size(), 2u);
  EXPECT_NEAR(G.tx.NextPositionDue - G.tx.SpeedBeaconAt, 1800, 0.01);
  EXPECT_NEAR(a_.st.Clock() - G.tx.SpeedBeaconAt, a_.st.Epoch() - t0_ - Positions()[1], 0.5);
}

}  // namespace
}  // namespace kelm
