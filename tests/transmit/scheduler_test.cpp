// The beacon scheduler over virtual hours against the simulated TNC: the first reports after the
// port opens, the decay of the periods to the ceiling the path and MaxBeaconSecs set, forced
// reports, change detection, the midnight rollover, the transmit switch, the digipeat check and
// the space-mode success when the own frame comes back through a digipeater.
#include "transmit/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/handoffs.h"
#include "decode/station_table.h"
#include "files/config.h"
#include "platform/platform.h"
#include "serial/tnc_control.h"
#include "serial/serial_state.h"
#include "station/mainloop.h"
#include "station/transmit_menus.h"
#include "transmit/air_fixture.h"
#include "transmit/transmit_state.h"

namespace kelm {
namespace {

using testing::AirStation;
using Logged = testing::SimTncChannel::Logged;

// The gaps between successive frames, seconds.
std::vector<double> Gaps(const std::vector<Logged>& frames) {
  std::vector<double> g;
  for (size_t i = 1; i < frames.size(); ++i) g.push_back(frames[i].at - frames[i - 1].at);
  return g;
}

// Runs until `frames` frames whose text starts with `prefix` were sent after now (or `limit` s).
void RunUntilFrames(AirStation& a, std::string_view prefix, size_t frames, double limit = 7200) {
  const size_t start = a.tnc->Frames(prefix).size();
  const double end = a.st.Epoch() + limit;
  while (a.tnc->Frames(prefix).size() < start + frames && a.st.Epoch() < end) a.st.Pass();
}

TEST(Scheduler, FirstPositionTwoAndFirstStatusEightSecondsAfterThePortOpens) {
  AirStation a;
  a.Start();
  EXPECT_FLOAT_EQ(G.tx.NextPositionDue - a.portOpenedAt, 2);
  EXPECT_FLOAT_EQ(G.tx.NextStatusDue - a.portOpenedAt, 8);
  a.st.RunFor(15);
  const auto pos = a.tnc->Frames("="), status = a.tnc->Frames(">");
  ASSERT_FALSE(pos.empty());
  ASSERT_EQ(status.size(), 1u);
  EXPECT_LT(pos[0].at, status[0].at);
  // Sent by the first housekeeping tick past the due time (ticks come every 4.5 to 5.5 s).
  EXPECT_GT(pos[0].clock - a.portOpenedAt, 2);
  EXPECT_LT(pos[0].clock - a.portOpenedAt, 2 + 5.6);
  EXPECT_GT(status[0].clock - a.portOpenedAt, 8);
  EXPECT_LT(status[0].clock - a.portOpenedAt, 8 + 5.6);
}

struct CeilingCase {
  const char* name;
  const char* path;
  float maxBeacon;
  float ceiling;
};

class StatusDecay : public ::testing::TestWithParam<CeilingCase> {};

TEST_P(StatusDecay, GrowsFrom300ToTheCeilingAndStays) {
  const CeilingCase c = GetParam();
  AirStation a;
  a.Start();
  G.set.UnprotoPath = c.path;
  G.ser.PathSetInTnc = c.path;
  G.set.MaxBeaconSecs = c.maxBeacon;
  EXPECT_EQ(G.tx.StatusPeriod, 300);
  std::vector<float> periods;
  for (int i = 0; i < 5; ++i) {
    RunUntilFrames(a, ">", 1);
    periods.push_back(G.tx.StatusPeriod);
  }
  // 2 + (1.85 .. 2.35) x 300, unless the ceiling is lower; then the ceiling for good.
  EXPECT_GE(periods[0], std::min(557.0f, c.ceiling));
  EXPECT_LE(periods[0], std::min(707.0f, c.ceiling));
  for (size_t i = 1; i < periods.size(); ++i) EXPECT_FLOAT_EQ(periods[i], c.ceiling) << i;
  // The frames follow the periods (to the tick).
  const auto gaps = Gaps(a.tnc->Frames(">"));
  ASSERT_EQ(gaps.size(), 4u);
  for (size_t i = 0; i < gaps.size(); ++i) {
    EXPECT_GE(gaps[i], periods[i]) << i;
    EXPECT_LE(gaps[i], periods[i] + 7) << i;  // a tick, and the beacon refresh before the frame
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, StatusDecay,
                         ::testing::Values(CeilingCase{"TwoHops", " VIA RELAY,WIDE", 1800, 900},
                                           CeilingCase{"OneHop", " VIA WIDE", 1800, 600},
                                           CeilingCase{"TwoHopsMax500", " VIA RELAY,WIDE", 500, 500},
                                           CeilingCase{"OneHopMax500", " VIA WIDE", 500, 500},
                                           CeilingCase{"NoDigisMax500", "", 500, 500},
                                           CeilingCase{"FourHopsMax500", " VIA WIDE,WIDE,WIDE,WIDE", 500,
                                                       500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Scheduler, PositionPeriodCapsAtMaxBeaconSecsWhateverThePath) {
  AirStation a;
  a.Start();
  G.set.UnprotoPath = G.ser.PathSetInTnc = " VIA WIDE,WIDE,WIDE";
  G.set.MaxBeaconSecs = 500;
  a.st.RunFor(3 * 3600);
  const auto gaps = Gaps(a.tnc->Frames("="));
  ASSERT_GT(gaps.size(), 5u);
  for (double g : gaps) EXPECT_LE(g, 500 + 5.6);
  EXPECT_FLOAT_EQ(G.tx.PositionPeriod, 500);
}

TEST(Scheduler, ForcedPositionLeavesThePeriodAloneAndForcedStatusDoesNot) {
  AirStation a;
  a.Start();
  a.st.RunFor(120);
  const float period = G.tx.PositionPeriod, due = G.tx.NextPositionDue;
  const size_t before = a.tnc->Frames("=").size();
  a.st.Type("P");
  XmtMenu();
  EXPECT_EQ(a.tnc->Frames("=").size(), before + 1);
  EXPECT_EQ(G.tx.PositionPeriod, period);
  EXPECT_EQ(G.tx.NextPositionDue, due);

  a.st.RunFor(10);  // out of the 8-second guard
  const float statusPeriod = G.tx.StatusPeriod;
  const size_t statusBefore = a.tnc->Frames(">").size();
  a.st.Type("S");
  XmtMenu();
  EXPECT_EQ(a.tnc->Frames(">").size(), statusBefore + 1);
  EXPECT_GE(G.tx.StatusPeriod, statusPeriod);
  EXPECT_NEAR(G.tx.NextStatusDue, a.st.Clock() + G.tx.StatusPeriod, 0.5);
  // Only the chosen report went out forced: the next tick does not send the status again.
  a.st.RunFor(6);
  EXPECT_EQ(a.tnc->Frames(">").size(), statusBefore + 1);
}

TEST(Scheduler, AMoveRestartsThePositionPeriodAndACourseChangeDoesNot) {
  AirStation a;
  a.Start("NOCALL    @011000z3859.11N/07629.11W>090/045 mobile");
  a.st.RunFor(1800);
  ASSERT_GT(G.tx.PositionPeriod, 100);

  // Course and speed only: the decay goes on.
  OwnStationLine().SetMid(38, "091/046");
  const float grown = G.tx.PositionPeriod;
  RunUntilFrames(a, "@", 1);
  EXPECT_GE(G.tx.PositionPeriod, std::min(2 + 1.65f * grown, 600.0f));

  // One hundredth of a minute north: the period starts again at 4 s (then decays once).
  OwnStationLine().SetMid(19, "3859.12N");
  RunUntilFrames(a, "@", 1);
  EXPECT_GE(G.tx.PositionPeriod, 2 + 1.65f * 4);
  EXPECT_LE(G.tx.PositionPeriod, 2 + 2.15f * 4);
  const auto frames = a.tnc->Frames("@");
  EXPECT_EQ(frames.back().frame.text, "@011000z3859.12N/07629.11W>091/046 mobile");
}

// Each position report multiplies the period by 1.65 to 2.15 (a factor of 1.9 plus a random half)
// and adds 2 s: over many draws every one stays in that band and the band is used to its edges.
TEST(Scheduler, PositionDecayFactorBandOverManyDraws) {
  AirStation a;
  a.Start();
  a.st.RunFor(10);  // the first report went out; the text is unchanged from here on
  constexpr float Period = 20;
  float lowest = 10, highest = 0;
  for (int i = 0; i < 400; ++i) {
    G.tx.PositionPeriod = Period;
    G.tx.NextPositionDue = a.st.Clock() - 1;
    PositionStep();
    const float factor = (G.tx.PositionPeriod - 2) / Period;
    ASSERT_GE(factor, 1.65f - 1e-4f) << i;
    ASSERT_LT(factor, 2.15f + 1e-4f) << i;
    lowest = std::min(lowest, factor);
    highest = std::max(highest, factor);
  }
  EXPECT_LT(lowest, 1.70f);
  EXPECT_GT(highest, 2.10f);
}

TEST(Scheduler, MidnightRebasesTheDueTimesOnTheirPeriods) {
  AirStation a(1798847400.0);  // 2027-01-01 23:50:00 UTC (local = UTC)
  a.Start();
  a.st.RunFor(540);  // to 23:59:00
  G.tx.PositionPeriod = 30;
  G.tx.NextPositionDue = 86399.5f;
  G.tx.NextStatusDue = 86399.5f;
  const size_t before = a.tnc->Frames("=").size();
  a.st.RunFor(97);  // past 00:00:30 and the longest wait for the tick after it
  const auto frames = a.tnc->Frames("=");
  ASSERT_EQ(frames.size(), before + 1);
  // Due at 00:00:30, sent by the first tick after it.
  EXPECT_GT(frames.back().clock, 30);
  EXPECT_LT(frames.back().clock, 30 + 5.6);
}

TEST(Scheduler, TransmitOffSendsNothingAutomaticallyButXmtStillSends) {
  AirStation a;
  a.Start();
  G.set.TransmitOn = false;
  OwnStationLine().Set(ColKind, '@');
  a.st.RunFor(3600);
  EXPECT_TRUE(a.tnc->log.empty());
  EXPECT_EQ(a.st.Read(1, 61, 5), "OFF! ");
  a.st.Type("P");
  XmtMenu();
  ASSERT_EQ(a.tnc->log.size(), 1u);
  EXPECT_EQ(a.tnc->log[0].frame.text, "=3859.11N/07629.11W- home");
}

TEST(Scheduler, NoDigipeatWarnsOncePerTransmission) {
  AirStation a;
  a.Start();
  const int bottom = G.scr.ScreenRows;
  const std::string warning = " KELM did not see a DIGIpeat of your last packet...  ";
  int warnings = 0;
  size_t framesAtLastWarning = 0;
  const double end = a.st.Epoch() + 3600;
  while (a.st.Epoch() < end) {
    a.st.Pass();
    if (a.st.Read(bottom, 1, int(warning.size())) == warning) {
      ++warnings;
      EXPECT_GT(a.tnc->log.size(), framesAtLastWarning) << "a warning without a new frame";
      framesAtLastWarning = a.tnc->log.size();
      platform::Screen().PrintAt(bottom, 1, std::string(80, ' '));
    }
  }
  EXPECT_GT(warnings, 3);
}

// The reminder is about a frame that went on the air: none before the first one (the start-up's
// TNC settings are no packet) and none for a packet due while the TNC was down.
TEST(Scheduler, NoDigipeatReminderBeforeAFrameWentOutOrWhileTheTncIsDown) {
  AirStation a;
  a.Start();
  G.tx.NextPositionDue = G.tx.NextStatusDue = 1e9f;  // nothing of its own goes out by itself
  const auto reminded = [&] { return a.st.Dump().find("did not see a DIGIpeat") != std::string::npos; };
  a.st.RunFor(120);
  EXPECT_FALSE(reminded()) << "before anything was sent";

  a.tnc->healthy = false;
  a.st.RunFor(10);
  TransmitPacket(1, ">while the TNC is down");
  a.st.RunFor(120);
  EXPECT_TRUE(a.tnc->log.empty());
  EXPECT_FALSE(reminded()) << "while the TNC is down";

  a.tnc->healthy = true;
  a.st.RunFor(10);
  TransmitPacket(1, ">on the air");
  a.st.RunFor(60);
  EXPECT_EQ(a.tnc->Frames(">on the air").size(), 1u);
  EXPECT_TRUE(reminded()) << "a frame that went out and was not heard back";
}

TEST(Scheduler, OwnFrameHeardBackThroughTheSpaceStationEndsTheBurst) {
  AirStation a;
  a.Start();
  G.set.SpaceOn = true;
  G.set.MaxBeaconSecs = 1200;
  a.tnc->echoDigi = "RS0ISS";
  G.scr.DisplayMode = "VIEW";  // on the view page the received line is not echoed over the message
  const double end = a.st.Epoch() + 120;
  bool congratulated = false, warned = false;
  while (a.st.Epoch() < end) {
    a.st.Pass();
    congratulated |= a.st.Dump().find("CONGRATS!!!   YOUR PACKET WAS DIGIPEATED!!") != std::string::npos;
    warned |= a.st.Dump().find("did not see a DIGIpeat") != std::string::npos;
  }
  EXPECT_TRUE(congratulated);
  EXPECT_FALSE(warned);
  EXPECT_TRUE(G.tx.SpaceSuccess);
  EXPECT_EQ(G.tx.PositionPeriod, 1200);
  EXPECT_EQ(G.tx.StatusPeriod, 1200);
  EXPECT_GT(G.tx.NextStatusDue - a.st.Clock(), 1000);
  EXPECT_GT(G.tx.NextPositionDue - a.st.Clock(), 1000);
}

TEST(Scheduler, AnAuxReadingBringsAFarPositionForward) {
  AirStation a;
  a.Start();
  G.set.AuxTransmitSecs = 180;
  G.tx.NextPositionDue = a.st.Clock() + 100;
  AuxReadingArrived();
  EXPECT_NEAR(G.tx.NextPositionDue, a.st.Clock() + 100, 0.01);  // due soon enough anyway
  G.tx.NextPositionDue = a.st.Clock() + 600;
  AuxReadingArrived();
  EXPECT_NEAR(G.tx.NextPositionDue, a.st.Clock() - 1, 0.01);
}

TEST(Scheduler, ASpaceStationHeardStartsAStatusBurstUntilSuccess) {
  AirStation a;
  a.Start();
  a.st.RunFor(700);
  G.set.AutoSpaceOn = true;
  G.dec.LastSpaceHeard = a.st.Clock();
  a.st.RunFor(5.6);
  EXPECT_LE(G.tx.StatusPeriod, 2 + 2.35f * 4);  // 4 s, and at most one decay since
  EXPECT_LT(G.tx.NextStatusDue - a.st.Clock(), 15 + 0.01);
  EXPECT_EQ(G.dec.LastSpaceHeard, 0);
  // Once an own packet came back through it, a space station heard starts no burst.
  G.tx.SpaceSuccess = true;
  G.dec.LastDigiSuccessTime = a.st.Clock();
  G.tx.StatusPeriod = 900;
  G.tx.NextStatusDue = a.st.Clock() + 900;
  G.dec.LastSpaceHeard = a.st.Clock();
  a.st.RunFor(5.6);
  EXPECT_EQ(G.tx.StatusPeriod, 900);
  EXPECT_GT(G.tx.NextStatusDue - a.st.Clock(), 800);
}

struct NoteCase {
  const char* name;
  void (*setup)();
  const char* note;  // the note field (row 2, column 54), trailing blanks removed
};

class ModeNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(ModeNote, TheLastModeThatHoldsWins) {
  AirStation a;
  a.Start();
  GetParam().setup();
  RefreshTopLine();
  EXPECT_EQ(text::RTrim(a.st.Read(2, 54, 27)), GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeNote,
    ::testing::Values(NoteCase{"Printing", [] { G.set.PrinterLogMask = 1 + 2 + 64; }, "PRINT Blns,Msgs,Pos"},
                      NoteCase{"Space", [] { G.set.SpaceOn = true; }, " Mode is set to  SPACE"},
                      NoteCase{"SpaceSuccess",
                               [] {
                                 G.set.SpaceOn = true;
                                 G.tx.SpaceSuccess = true;
                               },
                               " Mode is set to  SUCCESS"},
                      NoteCase{"AutoSpaceWinsOverPrint",
                               [] {
                                 G.set.PrinterLogMask = 4;
                                 G.set.AutoSpaceOn = true;
                               },
                               "PRINTAUTO!"},
                      NoteCase{"AlternateDestination", [] { G.set.AltNetTo = "WXNET"; },
                               " Mode is set to  WXNET"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelm
