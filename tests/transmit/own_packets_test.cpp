// The texts of the own packets as the simulated TNC sends them on the air: the position report in
// each format, the status report, own objects alive and killed, the fallback beacon left in the
// TNC, the CQ and the query; and the operator commands that edit them.
#include "transmit/own_packets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/state.h"
#include "core/time_stamps.h"
#include "decode/decode_state.h"
#include "decode/own_station.h"
#include "decode/positions.h"
#include "decode/station_table.h"
#include "files/config.h"
#include "map/view_state.h"
#include "station/mainloop.h"
#include "station/transmit_menus.h"
#include "transmit/air_fixture.h"
#include "transmit/game.h"
#include "transmit/scheduler.h"
#include "transmit/transmit_state.h"

namespace kelm {
namespace {

using testing::AirStation;

// A station row is read by 1-based columns: the name from 1 padded to nine, the kind in 11 ('@'
// here), a seven-character time stamp from 12, latitude from 19, the symbol table or overlay in
// 27, longitude from 28, the symbol in 37 and free text from 38. The rows and Mid() calls below
// rely on these places, so one blank too many shifts every later field.
constexpr const char* Fixed = "NOCALL    @011000z3859.11N/07629.11W- home";
constexpr const char* Mobile = "NOCALL    @011000z3859.11N/07629.11W>090/045 mobile";

// One row and one change of settings, with the text they must give on the air. The setup is a
// plain function pointer, so its lambdas can't capture and reach the settings through the global
// G.
struct PositionCase {
  const char* name;
  const char* ownLine;
  void (*setup)();
  const char* expected;  // the first position frame's text, "" none
};

class PositionText : public ::testing::TestWithParam<PositionCase> {};

// Runs long enough for the first position report and takes the first logged frame that isn't a
// status report. When no position is sent, the string stays empty and so matches an expected "".
TEST_P(PositionText, IsSentAsTheTncReceivesIt) {
  const PositionCase c = GetParam();
  AirStation a;
  a.Start(c.ownLine);
  // Setup comes after Start, so it changes the state that Start has left, and before RunFor, so
  // the first report already follows it.
  if (c.setup) c.setup();
  a.st.RunFor(7);
  std::string first;
  for (const auto& l : a.tnc->log)
    if (l.frame.text[0] != '>') {
      first = l.frame.text;
      EXPECT_EQ(l.line, "NOCALL>" + l.frame.to + ",WIDE:" + first);  // tncsim's frame log
      break;
    }
  EXPECT_EQ(first, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PositionText,
    ::testing::Values(
        PositionCase{"FixedStationWithoutTimeStamp", Fixed, nullptr, "=3859.11N/07629.11W- home"},
        PositionCase{"MovingStationWithTimeStamp", Mobile, nullptr,
                     "@011000z3859.11N/07629.11W>090/045 mobile"},
        PositionCase{"WeatherStationAlwaysTimeStamped",
                     "NOCALL    @011000z3859.11N/07629.11W_.../...g005t077UII", nullptr,
                     "@011000z3859.11N/07629.11W_.../...g005t077UII"},
        PositionCase{"GpsInUseAlwaysTimeStamped", Fixed, [] { G.set.GpsPortMode = -1; },
                     "@011000z3859.11N/07629.11W- home"},
        PositionCase{"Compressed", Fixed, [] { G.set.CompressedOn = true; }, "=/:h_);/mR-  C"},
        PositionCase{"CompressedWithCourseAndSpeed", Mobile, [] { G.set.CompressedOn = true; },
                     "@011000z/:h_);/mR>8SC"},
        PositionCase{"GridSquare", Fixed, [] { G.set.GridFormatOn = true; }, "]-[ home"},
        PositionCase{"NoPositionYet", "NOCALL    @011000z0000.00N/00000.00W- home", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The rows cover a point next to the equator and the date line, one next to the pole, the
// alternate symbol table and an overlay digit, where a wrong sign or an overflowing digit would
// show.
TEST(CompressedPosition, DecodesBackToTheRowPositionWithinItsResolution) {
  // The decoder's rule: 90 - (d1*8281 + d2*91 + d3) / 4186 and 180 - (e1*8281 + e2*91 + e3) / 2093.
  auto value = [](const std::string& s, int at) {
    return (s[size_t(at)] - 33) * 8281.0 + (s[size_t(at + 1)] - 33) * 91.0 + (s[size_t(at + 2)] - 33);
  };
  for (const char* pos :
       {"3859.11N/07629.11W", "0000.01S\\17959.99E", "8959.99N/17959.99W", "4512.34S507000.00E"}) {
    StationRow row(std::string("X         @011000z") + pos + "-");
    const std::string c = CompressedPositionText(row);
    // Thirteen characters: the table, four for latitude, four for longitude, the symbol and three
    // more. The offsets 1 and 5 used below depend on that order.
    ASSERT_EQ(c.size(), 13u) << pos;
    const RowPosition p = RowLatLon(row.View());
    EXPECT_NEAR(90 - value(c, 1) / 4186, p.lat, 1.0 / 4186 + 1e-4) << pos;
    // Longitude counts west as positive here, so 180 minus the decoded value compares directly
    // with the row's.
    EXPECT_NEAR(180 - value(c, 5) / 2093, p.lon, 1.0 / 2093 + 1e-4) << pos;
    for (char ch : c) EXPECT_TRUE(ch >= 32 && ch <= 126) << pos;
  }
  // An overlay digit travels as "a" to "j".
  EXPECT_EQ(CompressedPositionText(StationRow("X         @011000z3859.11N507629.11W#"))[0], 'f');
}

// A compressed object report carries the time stamp and the compressed text, without the comment.
TEST(CompressedPosition, ObjectReportIsTheCompressedTextAlone) {
  testing::Station st;
  AddStation("FIELD-DAY");
  const int i = G.dec.CurStation;
  G.dec.StationLine[size_t(i)] = "FIELD-DAY +211530z3859.11N/07629.11W-field day";
  EXPECT_EQ(text::RTrim(ObjectPacketText(i)), ";FIELD-DAY*211530z3859.11N/07629.11W-field day");
  G.set.CompressedOn = true;
  const StationRow& row = G.dec.StationLine[size_t(i)];
  EXPECT_EQ(text::RTrim(ObjectPacketText(i)), ";FIELD-DAY*211530z" + CompressedPositionText(row));
}

// The status is due 8 s after the port opens and goes out on a housekeeping tick, so 15 s is
// enough for one report and too short for a second.
TEST(StatusText, IsSentAfterTheFallbackBeaconIsLeftInTheTnc) {
  AirStation a;
  a.Start(Fixed, "Net tonight 8pm");
  a.st.RunFor(15);
  const auto status = a.tnc->Frames(">");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].line, "NOCALL>KELMT3,WIDE:>011000zNet tonight 8pm");
  // BTEXT is read from the simulated TNC, so this proves that the command arrived; the next check
  // covers the command text itself, with its "BT " in front.
  EXPECT_EQ(a.tnc->tnc.Value("BTEXT"), "!3859.11N/07629.11W-KELM QRT @" + OwnTimeStamp());
  EXPECT_EQ(FallbackBeaconText(), "BT !3859.11N/07629.11W-KELM QRT @011000z");
  EXPECT_EQ(a.tnc->tnc.Value("UNPROTO"), "KELMT3 VIA WIDE");
}

// "none" is a reserved status text that keeps the normal mode silent. Space mode doesn't treat it
// specially and sends it as literal text behind "]-[".
TEST(StatusText, NoneSendsNothingInTheNormalModeButSpaceModeStillSends) {
  AirStation a;
  a.Start(Fixed, "none");
  a.st.RunFor(30);
  EXPECT_TRUE(a.tnc->Frames(">").empty());
  G.set.SpaceOn = true;
  // Makes the status due at once; otherwise the 6 s run, just longer than the gap between two
  // ticks, could end before the due time.
  G.tx.NextStatusDue = Now();
  a.st.RunFor(6);
  ASSERT_EQ(a.tnc->Frames("]").size(), 1u);
  EXPECT_EQ(a.tnc->Frames("]")[0].frame.text, "]-[none");
}

// The kind column decides what is sent: a '+' row is an own object and goes out with '*' in that
// place, while a '*' row was heard from others and stays silent.
TEST(ObjectText, OwnObjectsAliveAndKilledAtTheObjectRate) {
  AirStation a;
  a.Start();
  AddStation("FIELD-DAY");
  // AddStation leaves the new row's index in CurStation, and the next call moves it, so the index
  // is saved before another station is added.
  const int field = G.dec.CurStation;
  G.dec.StationLine[size_t(field)] = "FIELD-DAY +011000z3859.11N/07629.11W-field day";
  AddStation("TENT     ");
  const int tent = G.dec.CurStation;
  G.dec.StationLine[size_t(tent)] = "TENT      +011000z3900.00N/07630.00W;camp";
  AddStation("HEARD    ");
  G.dec.StationLine[size_t(G.dec.CurStation)] = "HEARD     *011000z3900.00N/07630.00W;not ours";
  a.st.RunFor(60);
  const auto objects = a.tnc->Frames(";");
  ASSERT_GE(objects.size(), 4u);
  EXPECT_EQ(a.tnc->Frames(";FIELD-DAY*")[0].frame.text, ";FIELD-DAY*011000z3859.11N/07629.11W-field day");
  EXPECT_EQ(a.tnc->Frames(";TENT")[0].frame.text, ";TENT     *011000z3900.00N/07630.00W;camp");
  EXPECT_TRUE(a.tnc->Frames(";HEARD").empty());
  // The object periods grow by 1.7 (+- 0.25) each time.
  const auto tents = a.tnc->Frames(";TENT");
  ASSERT_GE(tents.size(), 3u);
  // The smallest growth factor is 1.7 - 0.25 = 1.45. The check asks only for 1.3, because frames
  // leave on ticks and the measured gaps are therefore uneven.
  EXPECT_GT(tents[2].at - tents[1].at, 1.3 * (tents[1].at - tents[0].at));

  // Killed with "Y": kept, sent with the "_" marker; any other answer removes it unsent.
  a.st.Type("Y\r");
  // The answer must be typed before the call, since KillObject asks its question and acts on the
  // reply before it returns.
  KillObject(field);
  EXPECT_EQ(G.dec.StationLine[size_t(field)].At(ColKind), '_');
  a.st.Type("N\r");
  // FindStation is given the name padded to nine characters, as the rows hold it, and returns -1
  // when there is no such row.
  KillObject(FindStation("TENT     "));
  EXPECT_EQ(FindStation("TENT     "), -1);
  // Counted after the removal, so a frame sent during the next 30 s would make the totals differ.
  const size_t tentFrames = a.tnc->Frames(";TENT").size();
  a.st.RunFor(30);
  ASSERT_FALSE(a.tnc->Frames(";FIELD-DAY_").empty());
  EXPECT_EQ(a.tnc->Frames(";FIELD-DAY_")[0].frame.text, ";FIELD-DAY_011000z3859.11N/07629.11W-field day");
  EXPECT_EQ(a.tnc->Frames(";TENT").size(), tentFrames);
}

// The row has kind '+' and would be sent within a tick or so; with uplinks off it stays silent for
// 120 s, and the top line shows no countdown either.
TEST(ObjectText, UplinksOffSendsNoObject) {
  AirStation a;
  a.Start();
  G.set.UplinksOn = false;
  AddStation("FIELD-DAY");
  G.dec.StationLine[size_t(G.dec.CurStation)] = "FIELD-DAY +011000z3859.11N/07629.11W-field day";
  a.st.RunFor(120);
  EXPECT_TRUE(a.tnc->Frames(";").empty());
  EXPECT_EQ(a.st.Read(1, 61, 20).find(" O"), std::string::npos);  // no objects countdown
}

// The first query takes the default answer and is built from the cursor. CursorLon is positive to
// the west, so 76.5 appears as -76.5 in the text.
TEST(QueryAndCq, GoOutAsTyped) {
  AirStation a;
  a.Start();
  a.st.RunFor(20);
  G.view.CursorLat = 38.98f;
  G.view.CursorLon = 76.5f;
  a.st.Type("\r");
  QueryMenu();
  EXPECT_EQ(G.set.QueryText, "?KELM? 38.98,-76.5  , 64");
  a.st.RunFor(6);
  ASSERT_EQ(a.tnc->Frames("?KELM?").size(), 1u);
  EXPECT_EQ(a.tnc->Frames("?KELM?")[0].frame.text, "?KELM? 38.98,-76.5  , 64");

  // A query to one station is written as a message: the call in capitals, padded to nine
  // characters between two colons. "H" asks for one more call and appends it, while "S" takes
  // none.
  a.st.Type("w1aw\rh\rn0call\r");
  QueryMenu();
  EXPECT_EQ(G.set.QueryText, ":W1AW     :?KELMH N0CALL");
  a.st.Type("w1aw\rs\r");
  QueryMenu();
  EXPECT_EQ(G.set.QueryText, ":W1AW     :?KELMS");

  a.st.RunFor(10);
  a.st.Type("C");
  XmtMenu();
  // The log is checked without another RunFor, so the CQ has to leave inside XmtMenu for it to be
  // the last frame.
  EXPECT_EQ(a.tnc->log.back().frame.text, "Ping! CQ");
}

// The 30 s run lets the first status report go out before the new text is entered, so the frame
// checked later comes from the edit.
TEST(EnterStatusText, MakesTheStatusDueNowAtAnEightSecondPeriod) {
  AirStation a;
  a.Start();
  a.st.RunFor(30);
  a.st.Type("Going QRT soon\r");
  EnterStatusText();
  EXPECT_EQ(G.tx.StatusPeriod, 8);
  EXPECT_NEAR(G.tx.NextStatusDue, a.st.Clock(), 0.01);
  EXPECT_EQ(text::RTrim(OwnStatusLine().View()), "NOCALL    011000 >011000zGoing QRT soon");
  // ChronoCount is the index of the newest entry, so the list must end with a copy of the new
  // status line.
  EXPECT_EQ(text::RTrim(G.dec.ChronoList[size_t(G.dec.ChronoCount)].View()), text::RTrim(OwnStatusLine().View()));
  a.st.RunFor(6);
  EXPECT_EQ(a.tnc->Frames(">").back().frame.text, ">011000zGoing QRT soon");

  // With LockOn set, EnterStatusText must leave the status line alone and send nothing new, even
  // though a text is waiting in the keyboard buffer.
  G.set.LockOn = true;
  a.st.Type("Locked out\r");
  EnterStatusText();
  EXPECT_EQ(a.tnc->Frames(">").back().frame.text, ">011000zGoing QRT soon");
  EXPECT_EQ(OwnStatusLine().Str().find("Locked"), std::string::npos);
}

// All keys are queued beforehand and read in prompt order. The refused longitude makes the
// latitude prompt come up again too, so the second pair has to repeat both.
TEST(EnterOwnPosition, RefusesBadFormatThenEditsAndMakesThePositionDue) {
  AirStation a;
  a.Start();
  G.set.ViewRange = 2;  // full precision
  // Latitude without a hemisphere... then a good pair; then course, speed, comment, time, yes.
  a.st.Type("3900.50N\r7700.25W\r");   // longitude without its leading zero: refused
  a.st.Type("3900.50N\r07700.25W\r");  // accepted
  a.st.Type("\r180\r010\rPortable\r\rY\r");  // no new symbol, then course, speed...
  EnterOwnPosition();
  const StationRow& own = OwnStationLine();
  EXPECT_EQ(own.Mid(19, 18), "3900.50N/07700.25W");
  EXPECT_EQ(own.Mid(38, 8), "180/010/");
  EXPECT_EQ(text::RTrim(own.Mid(46)), "Portable");
  EXPECT_EQ(own.Mid(12, 7), OwnTimeStamp());
  EXPECT_EQ(G.tx.PositionPeriod, 5);
  EXPECT_NEAR(G.tx.NextPositionDue, a.st.Clock(), 0.5);
  // 3900.50N is 39 + 0.50 / 60 = 39.0083 degrees.
  EXPECT_NEAR(OwnLat(), 39.0083f, 0.001);
}

// The seven empty answers accept latitude, longitude, symbol, course, speed, comment and time, and
// the last one confirms. Even an untouched position loses digits on "Y": 3859.11N becomes "385 .
// N".
TEST(EnterOwnPosition, BlanksDigitsTheMapRangeCannotShowAndNoMeansNoChange) {
  AirStation a;
  a.Start();
  G.set.ViewRange = 300;  // from 256 up: the units digit of the minutes and both decimals
  a.st.Type("\r\r\r\r\r\r\rN\r");
  EnterOwnPosition();
  EXPECT_EQ(OwnStationLine().Mid(19, 18), "3859.11N/07629.11W");  // refused: nothing changed
  a.st.Type("\r\r\r\r\r\r\rY\r");
  EnterOwnPosition();
  EXPECT_EQ(OwnStationLine().Mid(19, 18), "385 .  N/0762 .  W");
}

// A direction-finder object (symbol code "\\") gets its bearing and quality before the comment.
TEST(EditPositionLine, DfObjectTakesTheDfReportFirst) {
  AirStation a;
  a.Start();
  G.set.ViewRange = 64;  // range digit 6
  StationRow line("DFOBJ     +011000z3900.00N/07630.00W\\");
  a.st.Type("\r\r\r45\r7\rFox hunt\rS\rY\r");  // symbol, course, speed; bearing, quality; comment...
  EXPECT_TRUE(EditPositionLine(line));
  EXPECT_EQ(line.Mid(45, 9), "/045/967/");
  EXPECT_EQ(text::RTrim(line.Mid(54)), "Fox hunt");
}

// The markers take "ALL" from NOCALL, without the "-9", and a running number. The course is kept
// but the speed becomes 000, since a saved position doesn't move.
TEST(SavePositionAsObject, NamesMarkersAfterTheCallAndUpPosIsSent) {
  AirStation a;
  a.Start("NOCALL-9  @011000z3859.11N/07629.11W>090/045 mobile");
  SavePositionAsObject('*');
  SavePositionAsObject('+');
  const int first = FindStation("ALL1     "), second = FindStation("ALL2     ");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(G.dec.StationLine[size_t(first)].Mid(1, 44), "ALL1      *011000z3859.11N/07629.11W>090/000");
  EXPECT_EQ(G.dec.StationLine[size_t(second)].At(ColKind), '+');
  a.st.RunFor(10);
  EXPECT_TRUE(a.tnc->Frames(";ALL1").empty());
  ASSERT_FALSE(a.tnc->Frames(";ALL2").empty());
  EXPECT_EQ(a.tnc->Frames(";ALL2")[0].frame.text, ";ALL2     *011000z3859.11N/07629.11W>090/000 mobile");
}

// Toggling swaps the kind between '*' and '+'. The 5.5 s run spans the longest gap between ticks,
// so one frame goes out; after the second toggle, 600 s must add none.
TEST(ToggleUplink, StartsAndStopsSendingAnObject) {
  AirStation a;
  a.Start();
  AddStation("HEARD    ");
  const int i = G.dec.CurStation;
  G.dec.StationLine[size_t(i)] = "HEARD     *011000z3900.00N/07630.00W;theirs";
  ToggleUplink(i);
  EXPECT_EQ(G.dec.StationLine[size_t(i)].At(ColKind), '+');
  EXPECT_EQ(G.dec.StationSendStep[size_t(i)], 8);
  a.st.RunFor(5.5);
  EXPECT_EQ(a.tnc->Frames(";HEARD").size(), 1u);
  ToggleUplink(i);
  EXPECT_EQ(G.dec.StationLine[size_t(i)].At(ColKind), '*');
  a.st.RunFor(600);
  EXPECT_EQ(a.tnc->Frames(";HEARD").size(), 1u);
}

TEST(MoveHookedStation, MakesAHeardStationAnOwnObjectAtTheCursor) {
  AirStation a;
  a.Start();
  AddStation("W1AW     ");
  const int i = G.dec.CurStation;
  G.dec.StationLine[size_t(i)] = "W1AW      @011000z4140.00N/07240.00W-club";
  G.dec.HookedIndex = i;
  G.view.CursorLat = 41.5f;
  G.view.CursorLon = 72.5f;
  a.st.Type("\r\r\r\rS\rY\r");  // symbol, course, speed, comment and time kept; accepted
  MoveHookedStation();
  const StationRow& row = G.dec.StationLine[size_t(i)];
  EXPECT_EQ(row.Mid(19, 18), "4130.00N/07230.00W");
  EXPECT_EQ(row.At(ColKind), '+');
  EXPECT_EQ(G.dec.StationSendStep[size_t(i)], 5);
  EXPECT_EQ(G.dec.HookedIndex, -1);
  a.st.RunFor(6);
  ASSERT_FALSE(a.tnc->Frames(";W1AW").empty());
  EXPECT_EQ(a.tnc->Frames(";W1AW")[0].frame.text, ";W1AW     *011000z4130.00N/07230.00W-club");
}

TEST(NetControl, RelaysOneHeardObjectPerCycleUnderTheOwnCall) {
  AirStation a;
  a.Start();
  for (const char* name : {"ONE      ", "TWO      "}) {
    AddStation(name);
    // The names are already nine long, so " *" puts the kind in column 11.
    G.dec.StationLine[size_t(G.dec.CurStation)] = std::string(name) + " *011000z3900.00N/07630.00W;heard";
  }
  a.st.Type("60\r");
  ToggleNetControl();
  ASSERT_TRUE(G.tx.NetControlOn);
  a.st.RunFor(200);
  const auto relayed = a.tnc->Frames(";");
  ASSERT_GE(relayed.size(), 3u);
  // The cycle index starts at 1 and moves on before each search: TWO, then ONE, then TWO.
  EXPECT_EQ(relayed[0].frame.text, ";TWO      *011000z3900.00N/07630.00W;heard");
  EXPECT_EQ(relayed[1].frame.text.substr(0, 4), ";ONE");
  EXPECT_EQ(relayed[2].frame.text.substr(0, 4), ";TWO");
  // The cycle is 60 s, but frames leave on ticks, so a gap may come out a few seconds shorter.
  EXPECT_GT(relayed[1].at - relayed[0].at, 55);
  // The relayed objects keep their kind and their (unused) period.
  EXPECT_EQ(G.dec.StationLine[size_t(FindStation("ONE      "))].At(ColKind), '*');
  ToggleNetControl();
  EXPECT_FALSE(G.tx.NetControlOn);
}

// The cycle keeps its pace across local midnight, where the clock starts again from 0.
TEST(NetControl, KeepsRelayingAfterMidnight) {
  AirStation a(1798846800.0);  // 23:40:00 on 2027-01-01
  a.Start();
  AddStation("ONE      ");
  G.dec.StationLine[size_t(G.dec.CurStation)] = "ONE       *011000z3900.00N/07630.00W;heard";
  a.st.Type("60\r");
  ToggleNetControl();
  a.st.RunFor(40 * 60);
  int before = 0, after = 0;
  for (const auto& l : a.tnc->Frames(";ONE")) (l.clock > 12 * 3600 ? before : after) += 1;
  EXPECT_GE(before, 15);
  EXPECT_GE(after, 15);
}

// The counters are reset first, so two edits must give "Move # 2". The edits work on a copy of the
// own line; the mark on PIECE replaces the "z" of its time stamp in column 18.
TEST(GameMode, CountsMovesAndMarksOwnObjects) {
  AirStation a;
  a.Start();
  G.set.GameOn = true;
  ResetGameCounters();
  AddStation("PIECE    ");
  G.dec.StationLine[size_t(G.dec.CurStation)] = "PIECE     +011000z3900.00N/07630.00W;";
  StationRow line = OwnStationLine();
  EXPECT_TRUE(EditPositionLine(line));
  EXPECT_TRUE(EditPositionLine(line));
  EXPECT_EQ(text::RTrim(line.Mid(45)), "Move # 2");
  EXPECT_EQ(G.dec.StationLine[size_t(G.dec.CurStation)].At(18), '*');
  const std::string heard = "W1AW>GAME:" + std::string(33, '.') + "  17";
  // The 10 is the length of "W1AW>GAME:", which tells the function where the header ends and the
  // text with the move number begins.
  GameMoveHeard(heard, 10);
  EXPECT_EQ(G.tx.HisMoveCount, 17);
  EXPECT_EQ(a.st.Read(2, 54, 24), "My Move # 2    His # 17 ");
}

}  // namespace
}  // namespace kelm
