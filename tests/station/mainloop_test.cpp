// Start-up and the main loop on the headless station: the housekeeping cadence, the interval tests
// across midnight, the deferred row, the command-line switch rule and a missing character table.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include "core/state.h"
#include "decode/decode_state.h"
#include "files/file_state.h"
#include "gps/gps_state.h"
#include "harness/harness.h"
#include "map/hooking.h"
#include "map/view.h"
#include "platform/platform.h"
#include "serial/serial_state.h"
#include "station/loop_state.h"
#include "station/mainloop.h"

namespace kelm {
namespace {

using testing::Station;

constexpr double kMidnight = 1798761600.0;  // 2027-01-01T00:00:00Z (local = UTC in the harness)

TEST(MainLoop, HousekeepingTicksEveryFourAndAHalfToFiveAndAHalfSeconds) {
  Station st;
  st.Start();
  std::vector<double> ticks;
  float last = G.loop.NextHousekeeping;
  const double end = st.Epoch() + 300;
  while (st.Epoch() < end) {
    st.Pass();
    if (G.loop.NextHousekeeping != last) {
      last = G.loop.NextHousekeeping;
      ticks.push_back(st.Epoch());
    }
  }
  ASSERT_GT(ticks.size(), 50u);
  for (size_t i = 1; i < ticks.size(); ++i) {
    EXPECT_GE(ticks[i] - ticks[i - 1], 4.5) << i;
    EXPECT_LE(ticks[i] - ticks[i - 1], 5.6) << i;
  }
}

// Two stations started at the same moment must not draw the same housekeeping offsets (on a shared
// channel their beacons would collide every time): the source is seeded before the first draw, and
// each process mixes its own salt into the seed.
TEST(MainLoop, StationsStartedTogetherTickApart) {
  std::vector<float> first;
  for (unsigned long long salt : {101ull, 202ull}) {
    platform::SetRandomSalt(salt);
    Station st;
    platform::SeedRandom(7);  // the same state for both, as an unseeded source would be
    st.Start();
    st.RunFor(6);
    first.push_back(G.loop.NextHousekeeping);
  }
  platform::SetRandomSalt(0);
  EXPECT_NE(first[0], first[1]);
}

// A first run is set up as the demo station only when the simulated TNC will serve it.
TEST(MainLoop, DemoStationOnlyWithTheSimulatedTnc) {
  struct Case {
    bool demo;
    std::vector<std::pair<std::string, std::string>> sets;
    bool serves;
  } cases[] = {
      {true, {}, true},
      {true, {{"TncPortName", "NONE"}}, true},
      {true, {{"tncportname", "/dev/ttyUSB0"}}, false},
      {true, {{"MyCall", "N0X"}, {"TncPortName", "kiss-tcp:127.0.0.1:8001"}}, false},
      {false, {}, false},
  };
  for (const auto& c : cases) {
    StartOptions o;
    o.demo = c.demo;
    o.sets = c.sets;
    EXPECT_EQ(DemoTncWillServe(o), c.serves) << c.sets.size();
  }
}

TEST(MainLoop, IdleStationWaitsInsteadOfSpinning) {
  Station st;
  st.Start();
  const int before = st.vb().idleCalls;
  st.RunFor(3600);
  // About one pass per housekeeping tick: an idle hour is a few hundred waits, not millions.
  EXPECT_LT(st.vb().idleCalls - before, 2000);
}

TEST(MainLoop, AbsoluteDifferenceTimerFiresJustAfterMidnight) {
  Station st(kMidnight - 10);  // 23:59:50
  st.Start();
  G.set.ScreenSaverOn = true;
  G.loop.LastKeyTime = st.Clock();
  st.RunFor(8);
  EXPECT_FALSE(G.scr.ScreenSaved);
  st.RunFor(10);  // past midnight the difference is almost a day: the saver blanks at once
  EXPECT_TRUE(G.scr.ScreenSaved);
  EXPECT_EQ(st.Read(1, 1, 12), "ScrnSaved...");
}

TEST(MainLoop, PlainDifferenceTimersWaitPastMidnight) {
  Station st(kMidnight - 1);  // 23:59:59
  st.Start();
  G.dec.DeferredRow = 0;
  G.dec.DeferredRowText = "DEFERRED";
  G.dec.DeferredRowTime = st.Clock();
  G.ser.LastTncLineTime = st.Clock();
  G.dec.NmeaPartialFix = true;
  st.RunFor(60);
  EXPECT_NE(G.dec.DeferredRowTime, 0) << "the deferred row waits until the clock passes its time again";
  EXPECT_TRUE(G.dec.NmeaPartialFix) << "the partial-fix clear uses the plain difference too";
}

TEST(MainLoop, DeferredRowIsCommittedAfterTwoPointThreeSecondsWithoutInput) {
  Station st;
  st.Start();
  G.dec.DeferredRow = 0;
  G.dec.DeferredRowText = "N0CALL    DEFERRED ROW";
  G.dec.DeferredRowTime = st.Clock();
  st.RunFor(2.2);
  EXPECT_NE(G.dec.DeferredRowTime, 0);
  st.RunFor(0.3);
  EXPECT_EQ(G.dec.DeferredRowTime, 0);
  EXPECT_EQ(G.dec.DeferredRow, -1);
  EXPECT_EQ(G.dec.WorkLine.Trimmed(), "N0CALL    DEFERRED ROW");
}

TEST(MainLoop, CommandLineSwitchSelectsTheConfigurationFile) {
  struct Case {
    const char* line;
    const char* file;
    bool reload;
  };
  const Case cases[] = {
      {"", "\\CFIG821.KEL", true},      {"/GPS", "\\CFIG821.GPS", true}, {"/gps", "\\CFIG821.GPS", true},
      {"/N", "\\CFIG821.KEL", false},   {"/n", "\\CFIG821.KEL", false},  {"/NEW", "\\CFIG821.NEW", true},
      {"N", "\\CFIG821.KEL", false},    {"X /HF", "\\CFIG821.HF", true}, {"/N X", "\\CFIG821.N X", true},
  };
  for (const auto& c : cases) {
    Station st;
    std::string file;
    bool reload = false;
    LoadDefaults(c.line, file, reload);
    EXPECT_EQ(file, c.file) << c.line;
    EXPECT_EQ(reload, c.reload) << c.line;
  }
}

TEST(MainLoop, StartUpShowsTheMainScreen) {
  Station st;
  st.Start();
  EXPECT_EQ(G.loop.CharTable[0].substr(0, 4), "KELM");
  EXPECT_EQ(G.scr.DisplayMode, " MP");
  EXPECT_EQ(st.Read(24, 1, 5), " xmt ") << "no TNC: transmission is off";
  EXPECT_NE(st.Row(23).find("|MYA RELAY"), std::string::npos);
  EXPECT_NE(st.Row(25).find("DISPLAYS:"), std::string::npos);
  EXPECT_EQ(G.set.DigiPathSlots[6], "NO VIA NONE");
  EXPECT_EQ(G.set.DigiPathSlots[12], "WW VIA WIDE,WIDE");
  EXPECT_EQ(G.set.DigiPathSlots[1], "*");
  EXPECT_EQ(G.diag.FileName, "COMM");
}

TEST(MainLoop, MissingCharacterTableIsReportedAndTheStationRunsOn) {
  Station st;
  st.RemoveFile("SYSTEM\\CHARS.SYS");
  std::string file;
  bool reload;
  LoadDefaults("", file, reload);
  EXPECT_EQ(st.Read(1, 61, 15), "CHARS.SYSNotFnd");
  EXPECT_EQ(G.diag.LastErrorCode, 53);
  st.Start();
  st.RunFor(30);
  EXPECT_FALSE(G.files.QuitRequested);
}

TEST(MainLoop, QuitThenEscEndsTheLoop) {
  Station st;
  st.Start();
  st.Key("q", 1);
  st.Key("\x1b", 2);
  st.RunFor(60);
  EXPECT_TRUE(G.files.QuitRequested);
  EXPECT_LT(st.Epoch() - 1798797600.0, 10);
}

TEST(MainLoop, QuitDialogueResumesOnAnyOtherKey) {
  Station st;
  st.Start();
  st.Key("Q", 1);
  st.Key("z", 2);
  st.RunFor(10);
  EXPECT_FALSE(G.files.QuitRequested);
  EXPECT_EQ(st.Read(24, 1, 5), " xmt ") << "back on the main screen";
}

TEST(MainLoop, ChannelLoadIsShownAboveThirtyPercent) {
  Station st;
  st.Start();
  G.loop.LoadSampleTime = st.Clock();
  st.RunFor(10);
  G.dec.RxLineCount = 4;  // 4 lines x 2 s in ~20 s
  st.RunFor(11);
  EXPECT_EQ(st.Read(23, 62, 14), " Channel Load ") << st.Row(23);
  EXPECT_EQ(G.dec.RxLineCount, 0);
}

// The fields of the rows under the map are cleared to their width before they are written: a
// shorter text leaves nothing of a longer one standing (the row is painted with "%" first).
TEST(MainLoop, FieldsUnderTheMapLeaveNothingOfALongerTextStanding) {
  Station st;
  st.Start();
  const int readOut = G.scr.ScreenRows - 2, rangeRow = G.scr.ScreenRows - 1;
  const auto paint = [](int row) { platform::Screen().PrintAt(row, 1, std::string(80, '%')); };
  const auto percents = [&](int row, int col) {
    const std::string field = st.Read(row, col, 81 - col);
    return std::count(field.begin(), field.end(), '%');
  };
  paint(readOut);
  G.loop.LoadSampleTime = st.Clock();
  st.RunFor(10);
  G.dec.RxLineCount = 4;
  st.RunFor(11);
  ASSERT_EQ(st.Read(readOut, 62, 14), " Channel Load ");
  EXPECT_EQ(percents(readOut, 62), 1) << st.Row(readOut);

  paint(readOut);
  ShowStationInfo(0);
  EXPECT_EQ(st.Read(readOut, 1, 5), " Pos:");
  EXPECT_EQ(percents(readOut, 1), 0) << st.Row(readOut);

  paint(rangeRow);
  ShowMapStatusLine();
  EXPECT_EQ(st.Read(rangeRow, 65, 13), " Track Mem 0%");
  EXPECT_EQ(percents(rangeRow, 65), 1) << st.Row(rangeRow);
}

TEST(MainLoop, WeatherReadingStartsFromTheOwnRowNotTheLastDecodedOne) {
  Station st;
  st.Start();
  G.set.WxStationKind = -4;  // read on every refresh period even with nothing waiting
  G.set.AuxRefreshSecs = 5;
  const std::string own(G.dec.StationLine[0].Mid(1, 9));
  G.dec.WorkLine = "W1XYZ-5   !221200z4000.00N/07500.00W>someone else";  // left by the last packet
  st.RunFor(40);
  EXPECT_EQ(G.dec.StationLine[0].Mid(1, 9), own);
}

TEST(MainLoop, GpsWithoutAnAuxPortNeverHoldsTheLoop) {
  Station st;
  st.Start();
  G.set.GpsOn = true;  // configured, but no aux device is open
  G.set.AuxRefreshSecs = 2;
  const int before = st.vb().idleCalls;
  st.RunFor(20);  // would never return if the wait spun without the clock moving
  EXPECT_GT(st.vb().idleCalls, before);
}

TEST(MainLoop, PrinterSettingSendsPrintedLinesToItsFile) {
  Station st;
  StartOptions options;
  options.sets = {{"PrinterTarget", "PRINT.TXT"}};
  st.Start("", options);
  platform::PrintLine("N0CALL    heard");
  std::ifstream in(st.Dir() + "/PRINT.TXT", std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "N0CALL    heard\r\n");
}

}  // namespace
}  // namespace kelm
