// The XMT menu's 8-second guard, the CONTROLS and FILTERS menus, the POSrate and meteor-scatter
// setups with the meteor-scatter burst, the countdown text of the status field, and a day of
// station time with a full table and twenty own objects.
#include <gtest/gtest.h>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/own_station.h"
#include "decode/station_table.h"
#include "files/config.h"
#include "platform/terminal_draw.h"
#include "serial/serial_state.h"
#include "serial/tnc_job.h"
#include "station/mainloop.h"
#include "station/transmit_menus.h"
#include "transmit/air_fixture.h"
#include "transmit/own_packets.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"

namespace kelm {
namespace {

using testing::AirStation;

// The accepted "P" stamps LastXmtCommandTime, and the later keys are judged against that stamp.
// Counting the frames that start with ">" before and after each "S" shows whether the status
// really went out.
TEST(XmtMenu, RefusesWithinEightSecondsAndAMistypedLetterCostsNoWait) {
  AirStation a;
  a.Start();
  a.st.RunFor(30);
  a.st.Type("P");
  XmtMenu();
  // Taking off the time already gone since the stamp makes the gap 5.2 s, however long the menu
  // itself took. The guard then has 8 - 5.2 = 2.8 s left, which the message shows as 3.
  a.st.vb().Advance(5.2 - (a.st.Clock() - G.tx.LastXmtCommandTime));  // 5.2 s after the accepted use
  const size_t status = a.tnc->Frames(">").size();
  a.st.Type("S");
  XmtMenu();
  EXPECT_EQ(a.tnc->Frames(">").size(), status);
  // The message field holds 43 characters of the text.
  EXPECT_NE(a.st.Row(1).find(" Transmitting too rapidly.  (Wait 3 secs).."), std::string::npos);
  a.st.vb().Advance(4);
  a.st.Type("Z");  // not in the menu
  XmtMenu();
  // The unknown letter sets the stamp to zero, so the "S" that follows is accepted although the
  // clock was not advanced in between.
  EXPECT_EQ(G.tx.LastXmtCommandTime, 0);
  a.st.Type("S");
  XmtMenu();
  EXPECT_EQ(a.tnc->Frames(">").size(), status + 1);
}

TEST(XmtMenu, LastAckGoesOutAtTheNextTick) {
  AirStation a;
  a.Start();
  a.st.RunFor(30);
  G.tx.DelayedAckText = ":W1AW     :ack12";
  a.st.Type("L");
  XmtMenu();
  EXPECT_EQ(G.tx.DelayedAckCounter, 26);
  a.st.RunFor(6);
  ASSERT_EQ(a.tnc->Frames(":W1AW").size(), 1u);
  EXPECT_EQ(G.tx.DelayedAckCounter, 0);
}

TEST(ControlsMenu, TogglesTheSwitchesAndXmtEndsANetMinimizeHold) {
  AirStation a;
  a.Start();
  struct Toggle {
    const char* key;
    bool* value;
  } toggles[] = {
      {"D", &G.set.DeadReckoningOn}, {"L", &G.set.LogOn}, {"M", &G.set.MetricOn}, {"U", &G.set.UplinksOn}};
  for (const Toggle& t : toggles) {
    const bool was = *t.value;
    a.st.Type(t.key);
    std::string answer;
    ControlsMenu(answer);
    EXPECT_EQ(answer, t.key);
    EXPECT_NE(*t.value, was) << t.key;
  }
  G.set.TransmitOn = false;
  G.tx.NetMinimizeOn = true;
  a.st.Type("X");
  std::string answer;
  ControlsMenu(answer);
  EXPECT_TRUE(G.set.TransmitOn);
  EXPECT_FALSE(G.tx.NetMinimizeOn);
  EXPECT_EQ(a.st.Read(G.scr.ScreenRows - 1, 1, 5), " XMT ");
  a.st.Type("X");
  ControlsMenu(answer);
  EXPECT_FALSE(G.set.TransmitOn);
  EXPECT_EQ(a.st.Read(G.scr.ScreenRows - 1, 1, 5), " xmt ");
}

TEST(FiltersMenu, SetsTheReceiveFilters) {
  AirStation a;
  a.Start();
  std::string answer;
  // The first "F" picks the filters from the CONTROLS menu, and the second picks the fade time
  // there, with 60 as its value. All keys are queued before the call because the menu reads them
  // while it runs.
  a.st.Type("F");
  a.st.Type("F60\r");
  ControlsMenu(answer);
  EXPECT_EQ(G.set.FadeMinutes, 60);
  for (auto [key, value] :
       {std::pair{"H", &G.set.HfGateFilterOn}, {"O", &G.set.OtherFilterOn}, {"P", &G.set.PosFilterOn}}) {
    const bool was = *value;
    a.st.Type(key);
    FiltersMenu();
    EXPECT_NE(*value, was) << key;
  }
  a.st.Type("J");
  FiltersMenu();
  EXPECT_TRUE(G.set.JunkFilterOn);
  EXPECT_NE(a.st.Dump().find("The JUNK filter will slow packet processing."), std::string::npos);
  a.st.Type("L12\r");
  FiltersMenu();
  EXPECT_EQ(G.set.PathLengthLimit, 12);
}

// The three rounds share one station, so each starts from the period and due time the round before
// left behind.
TEST(PosRateSetup, ATypedTransmitPeriodMakesThePositionDueAtHalfOfIt) {
  AirStation a;
  a.Start();
  a.st.RunFor(600);
  G.set.WxStationKind = -1;
  a.st.Type("2\r300\r");
  PosRateSetup();
  EXPECT_EQ(G.set.AuxRefreshSecs, 5);  // a weather station refreshes no faster than 5 s
  EXPECT_EQ(G.set.AuxTransmitSecs, 300);
  EXPECT_EQ(G.tx.PositionPeriod, 150);
  EXPECT_NEAR(G.tx.NextPositionDue, a.st.Clock(), 0.01);
  G.set.WxStationKind = 0;
  const float due = G.tx.NextPositionDue;
  // With WxStationKind at 0 the single answer goes to the transmit period. The position period is
  // 4 / 2 = 2, from the typed value and not from the stored 10.
  a.st.Type("4\r");
  PosRateSetup();
  EXPECT_EQ(G.set.AuxTransmitSecs, 10);  // raised to the minimum, after the period was taken
  EXPECT_EQ(G.tx.PositionPeriod, 2);
  // An empty answer must leave the period alone; working it out again from the stored 10 would
  // give 5.
  a.st.Type("\r");
  PosRateSetup();
  EXPECT_GE(G.tx.NextPositionDue, due);
  EXPECT_EQ(G.tx.PositionPeriod, 2);
}

TEST(MeteorScatter, SetupWritesTheStatusAndTheBurstGoesOutInTheSector) {
  AirStation a;
  a.Start();
  a.st.RunFor(20);
  a.st.Type("45\r1000\rHi there\r25\r\r");
  MeteorScatterSetup();
  EXPECT_TRUE(G.set.MscatterOn);
  EXPECT_EQ(G.set.PathLengthLimit, 4);
  EXPECT_EQ(text::RTrim(text::Mid(OwnStatusLine().View(), 26)), "Hi there^43");
  EXPECT_EQ(G.set.MscatterDutyPct, 25);
  EXPECT_EQ(G.set.MscatterSector, 2);  // latitude 38 is not above "38", longitude 076 not above "095"
  EXPECT_EQ(G.set.UnprotoPath, "");
  FinishTncJob();  // the path switch runs as a TNC job
  EXPECT_EQ(G.ser.PathSetInTnc, "");
  a.tnc->log.clear();
  a.st.RunFor(600);
  // Every burst: 8 + 25/8 = 11 frames in a row, each burst starting within the sector's 15 seconds
  // of a minute (its later frames, paced for the TNC, may run on past the sector's end).
  const auto frames = a.tnc->Frames("]-[Hi there^43");
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.size() % 11, 0u);
  for (size_t i = 0; i < frames.size(); i += 11) {
    const int sec = int(frames[i].clock) % 60;
    EXPECT_GE(sec, 15);
    EXPECT_LT(sec, 30);
    if (i + 10 < frames.size()) {
      EXPECT_LT(frames[i + 10].clock - frames[i].clock, 15) << "one burst";
    }
  }
  EXPECT_EQ(frames[0].frame.path, "");
}

// From ten minutes on, a mark stands for the tens of minutes and the digit is the rest: 1199 s is
// 19 whole minutes, so the field is ' and 9. Part seconds and part minutes are dropped, never
// rounded up. The cases sit on both sides of each change of mark.
TEST(Countdown, FieldsByTimeLeft) {
  struct Case {
    float seconds;
    // The expected texts with a PC character are split in two literals because a hex escape
    // swallows every hex digit after it, including the digit of the field.
    std::string text;
  } cases[] = {{-1, "--"},
               {5, "5 "},
               {45.7f, "45"},
               {59, "59"},
               {60, "1m"},
               {599, "9m"},
               {600, "'0"},
               {1199, "'9"},
               {1200, "\"0"},
               {1799, "\"9"},
               {1800,
                "\xF0"
                "0"},
               {2399,
                "\xF0"
                "9"},
               {2400, "f0"},
               {2999, "f9"},
               {3000,
                "\xAF"
                "0"},
               {3600,
                "\xAF"
                "0"}};
  for (const Case& c : cases) EXPECT_EQ(CountdownField(c.seconds), c.text) << c.seconds;
  // The two PC characters are drawn as their Unicode look-alikes.
  EXPECT_EQ(platform::PcCharToUnicode(240), 0x2261u);
  EXPECT_EQ(platform::PcCharToUnicode(175), 0x00BBu);
}

TEST(Countdown, ShowsEachKindAndOffWhenTransmitIsOff) {
  AirStation a;
  a.Start();
  AddStation("FIELD-DAY");
  // AddStation leaves CurStation at the new row. The '+' in column 11 makes it an own object,
  // which the " O" countdown below depends on.
  G.dec.StationLine[size_t(G.dec.CurStation)] = "FIELD-DAY +011000z3859.11N/07629.11W-field day";
  a.st.RunFor(30);
  const std::string shown = a.st.Read(1, 61, 20);
  EXPECT_EQ(shown.substr(0, 6), "ToGo:S");
  EXPECT_NE(shown.find(" P"), std::string::npos);
  EXPECT_NE(shown.find(" O"), std::string::npos);
  EXPECT_EQ(shown.find(" M"), std::string::npos);  // no outgoing message lines
  // With transmit off, "OFF!" takes the place of "ToGo:" and the countdowns stay; with the TNC
  // port off as well, they go too.
  G.set.TransmitOn = false;
  RefreshTopLine();
  EXPECT_EQ(a.st.Read(1, 61, 6), "OFF! S");
  G.set.TncPortOn = false;
  RefreshTopLine();
  EXPECT_EQ(text::RTrim(a.st.Read(1, 61, 20)), "OFF!");
}

TEST(DayOfStation, FullTableAndTwentyOwnObjectsStayWithinTheTncLineLimit) {
  AirStation a;
  a.Start("NOCALL-15 @011000z3859.11N/07629.11W>090/045 a long comment that fills the row to its end!!");
  for (int i = 1; i <= MaxStationTop; ++i) {
    const std::string name = text::Pad("OBJ" + std::to_string(i), 9);
    AddStation(name);
    // Every 15th row becomes an own object; the others fill the table and must not be sent as own.
    const char kind = i % 15 == 0 ? '+' : '*';
    G.dec.StationLine[size_t(G.dec.CurStation)] =
        name + " " + kind +
        "011000z3859.11N/07629.11W>090/045 an object comment as long as the row allows it";
  }
  // A name that was refused or merged with another would leave the table short and weaken the
  // test.
  ASSERT_EQ(G.dec.StationTop, MaxStationTop);
  a.st.RunFor(86400);
  ASSERT_GT(a.tnc->log.size(), 200u);
  size_t objects = 0;
  for (const auto& l : a.tnc->log) {
    EXPECT_LE(l.frame.text.size() + 1, 256u) << l.line;  // the text and its CR fit the TNC's line
    objects += l.frame.text[0] == ';';
  }
  // The total asks for more than 20 sends per object on average, which a few busy objects could
  // reach alone, so the loop below looks for each one by name. Padding the name to nine columns
  // keeps OBJ15 from matching OBJ150.
  EXPECT_GT(objects, 20u * 20);
  for (int i = 15; i <= MaxStationTop; i += 15)
    EXPECT_FALSE(a.tnc->Frames(";" + text::Pad("OBJ" + std::to_string(i), 9)).empty()) << i;
}

}  // namespace
}  // namespace kelm
