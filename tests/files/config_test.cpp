// The configuration file: its layout and number format, a full round trip, files cut short or full
// of junk, the extension question, saves that fail, and the new-user questions with scripted keys.
#include "files/config.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cmath>


#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "decode/decode_state.h"
#include "decode/own_station.h"
#include "files/file_state.h"
#include "harness/harness.h"
#include "map/redraw.h"
#include "map/view.h"
#include "map/view_state.h"
#include "platform/channel.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/posix.h"
#include "serial/port_names.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "station/mainloop.h"
#include "ui/prompts.h"

namespace kelm {
namespace {

using testing::Station;
namespace fs = std::filesystem;

// Every setting the file stores, by name, for comparing two stations field by field.
// clang-format off
#define KELM_SAVED_SETTINGS(X) \
  X(MyCall) X(TncPortName) X(TncDeviceKind) X(TncType) X(DualBandTnc) X(TncPortOn) X(TncBaud) \
  X(HfAlias) X(CenterLat) X(CenterLon) X(ViewRange) X(MaxBeaconSecs) X(UnprotoPath) X(HfMode) \
  X(GpsOn) X(AuxPortName) X(GpsPortMode) X(HspMode) X(AuxBaud) X(WxStationKind) X(RainGaugeUnits) \
  X(WxLogOn) X(DfUnitKind) X(DfspMode) X(StreetOutputOn) X(OutGgaOn) X(AutoSpaceOn) X(SpaceOn) \
  X(AuxRefreshSecs) X(AuxTransmitSecs) X(DgpsOn) X(ConfigReserved18) X(NetworkedStations) \
  X(TimeZone) X(ClockIsZulu) X(OtherFilterOn) X(BeepsOff) X(ScreenSaverOn) X(ConfigReserved22) \
  X(CwSpeedWpm) X(LogOn) X(FreqOn) X(CompressedOn) X(RedrawSecs) X(MagVar) X(GroundLevelFt) \
  X(HighTempLimit) X(LowTempLimit) X(RainLimitTenths) X(WindLimit) X(MetricOn) X(WxAlarmRangeMiles) \
  X(VhfAlias) X(ScreenLines) X(AltNetTo) X(LockOn) X(RedrawOn) X(LabelFormat) X(JustWxAlways) \
  X(LanMode) X(NetworkPeriod) X(NetworkPath) X(MapOffsetY) X(MapOffsetX) X(NetworkMode) \
  X(OutNewGga) X(DeadReckoningOn) X(JunkFilterOn) X(TwoPortMode) X(HfGateFilterOn) X(NmeaSentences) \
  X(PrinterLogMask) X(OwnerText) X(BlnGroups) X(MsgGroups) X(SpecialMode) X(PathLengthLimit) \
  X(CapGridMode) X(LabelColor) X(MapForeColor) X(MapBackColor) X(StreetMobilesOn) X(MapListExt) \
  X(DigiPathSlots)
// clang-format on

// Clears the own lines, which live outside the global store until the station table holds them.
void ClearOwnLines() {
  // The accessors hand out references, so these assignments write through to the stored lines.
  // Tests that start over in the same process call this next to ResetStation, because otherwise
  // the call, report and position of the station before would still be there and show up in the
  // next saved file.
  OwnStationLine() = StationRow();
  OwnStatusLine() = "";
  OwnLat() = OwnLon() = 0;
}

// A station with its built-in defaults and no configuration read yet.
void FreshDefaults() {
  // The order matters: the store is reset first, then the own lines outside it, then the built-in
  // defaults are set with an empty command line. The file name and reload flag that LoadDefaults
  // hands back are not needed here. Zeroing the error code last means that a code seen later in a
  // test comes from the load under test, not from an earlier turn of a loop.
  ResetStation();
  ClearOwnLines();
  std::string file;
  bool reload;
  LoadDefaults("", file, reload);
  G.diag.LastErrorCode = 0;
}

// Only text closed by CR LF counts as a line. A tail without it is dropped, so "a\r\nb" gives just
// "a" and an empty text gives no lines. The size of the result is therefore the number of line
// ends, which the checks for 58 lines rely on.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// Types `keys` half a second from now: start-up drains the keys waiting before it asks anything.
void TypeAfterStartUp(Station& st, const std::string& keys) {
  for (char c : keys) st.Key(std::string(1, c), 0.5);
}

// The read is checked with EXPECT because gtest's ASSERT macros can only be used in functions that
// return void. A failed read is reported with the file's name and the caller goes on with whatever
// content it got, so the comparison that follows usually fails too.
std::string FileText(const std::string& dosName) {
  std::string content;
  EXPECT_EQ(platform::ReadFile(dosName, content), 0) << dosName;
  return content;
}

// Every saved setting moved off its default.
void ChangeEverySavedSetting() {
  // Two things depend on these values. Each setting in KELM_SAVED_SETTINGS must differ from its
  // default, which EverySettingSurvivesSaveAndReload checks, and the saved text must match the
  // golden file CFIG821.ALL. A value changed here needs the same change there, and a new saved
  // setting needs an entry in the macro, a value here and its place in the golden file.
  Settings& s = G.set;
  s.MyCall = "W1AW-12  ";
  // The call takes columns 1 to 9 and the report time starts at column 11. The time is all zeros
  // so that a load which refreshes it can be told from one that copies it. The comma and the
  // quotes in the comment show that this line goes through the file whole and is not split into
  // items.
  OwnStationLine() = "W1AW-12   @000000z4134.56N/07243.21W>Mobile, comment \"quoted\"";
  OwnStatusLine() = text::Pad("W1AW-12   011000 >011000zOn the air", 80);
  s.MapListExt = "USA";
  s.TncPortName = "/dev/ttyUSB0";
  s.TncDeviceKind = "KISS";
  s.TncType = 3;
  s.DualBandTnc = 1;
  s.TncPortOn = true;
  s.TncBaud = "1200";
  s.HfAlias = "HFGATE";
  // The reload is compared for exact equality, so the values must survive the trip through decimal
  // text. A float literal that is written with the same digits reads back as the same float, and
  // values such as .25 are exact in binary anyway.
  s.CenterLat = 41.57604f;
  s.CenterLon = -72.72015f;
  s.ViewRange = .25f;
  s.MaxBeaconSecs = 1.5e8f;
  s.UnprotoPath = " VIA WIDE1-1,WIDE2-2";
  s.HfMode = true;
  s.GpsOn = true;
  s.AuxPortName = "tcp:gps.local:2947";
  s.GpsPortMode = 99;
  s.HspMode = -2;
  s.AuxBaud = "38400";
  s.WxStationKind = -5;
  s.RainGaugeUnits = 127;
  s.WxLogOn = true;
  s.DfUnitKind = 98;
  s.DfspMode = 66;
  s.StreetOutputOn = false;
  s.OutGgaOn = true;
  s.AutoSpaceOn = true;
  s.SpaceOn = true;
  s.AuxRefreshSecs = 2.5f;
  s.AuxTransmitSecs = 90;
  s.DgpsOn = true;
  s.ConfigReserved18 = 7;
  s.NetworkedStations = 3;
  s.TimeZone = -3.5f;
  s.ClockIsZulu = true;
  s.OtherFilterOn = false;
  s.BeepsOff = true;
  s.ScreenSaverOn = true;
  s.ConfigReserved22 = -.125f;
  s.CwSpeedWpm = 13;
  s.LogOn = true;
  s.FreqOn = true;
  s.CompressedOn = true;
  s.RedrawSecs = 600;
  s.MagVar = -14;
  s.GroundLevelFt = 1234.5f;
  s.HighTempLimit = 101;
  s.LowTempLimit = -20.5f;
  s.RainLimitTenths = 12;
  s.WindLimit = 45;
  s.MetricOn = true;
  s.WxAlarmRangeMiles = 50;
  s.VhfAlias = "WIDE1-1";
  s.ScreenLines = 43;
  s.AltNetTo = "KELM";
  s.LockOn = true;
  s.RedrawOn = true;
  s.LabelFormat = 3;
  s.JustWxAlways = true;
  s.LanMode = -1;
  s.NetworkPeriod = 300;
  // The path holds a comma and backslashes, as the owner text below does. A reader that split at
  // each comma without regard to the quotes would cut it and shift the items after it.
  s.NetworkPath = "\\\\SRV\\KELM, SHARED\\";
  // These lie just inside the limit and on it: an offset beyond 2000 either way reads back as
  // zero, so 2000 is the largest that can come through a reload.
  s.MapOffsetY = -1999;
  s.MapOffsetX = 2000;
  s.NetworkMode = "M";
  s.OutNewGga = true;
  s.DeadReckoningOn = false;
  s.JunkFilterOn = true;
  s.TwoPortMode = true;
  s.HfGateFilterOn = true;
  s.NmeaSentences = -7;
  s.PrinterLogMask = 65;
  s.OwnerText = "xx\\Name:  A. Operator\\Addr:  1 Main St, Apt 2\\";
  s.BlnGroups = "WX, NWS";
  s.MsgGroups = "ALL, CQ";
  s.SpecialMode = true;
  s.PathLengthLimit = 62;
  s.CapGridMode = 2;
  s.LabelColor = 0;
  s.MapForeColor = 14;
  s.MapBackColor = 1;
  s.StreetMobilesOn = true;
  // Slots are counted from 1, so slot 0 stays as it was. Slot 3, for example, becomes "P3 VIA
  // RELAY".
  for (int i = 1; i <= DigiPathSlotCount; ++i)
    s.DigiPathSlots[size_t(i)] = "P" + std::to_string(i) + " VIA RELAY";
  // Names and percentages both follow the index, so a pair stored in the wrong place shows up:
  // entry 0 is A0 with 5, entry 3 is A3 with 35.
  for (size_t i = 0; i < s.AltPaths.size(); ++i) s.AltPaths[i] = {"A" + std::to_string(i), float(10 * i + 5)};
  // These are the views the file keeps. Each value depends on its number, so views swapped on the
  // way are noticed: view 3 becomes latitude 43.5, longitude -108.25 and range 48. All of them are
  // exact in binary, as the equality checks after the reload need.
  for (size_t v : {3, 5, 7, 9}) {
    s.MapPresetLat[v] = 40.5f + float(v);
    s.MapPresetLon[v] = -105.25f - float(v);
    s.MapPresetRange[v] = 16 * float(v);
  }
}

// The fixture is the default station of an older release: its digipeater paths are the plain WIDE,
// RELAY and TRACE ones a new station no longer gets, and it keeps them when loaded.
TEST(ConfigFile, ShippedFixtureIsTheDefaultStation) {
  // The fixture is compared in two directions: first with what a station at its built-in defaults
  // would save, then with what a station that loaded it saves again. The first finds a default
  // that has drifted, the second a value that is lost or rewritten on the way through.
  Station st;
  const std::vector<std::string> fixture = SplitLines(FileText("\\CFIG821.KEL"));
  ASSERT_EQ(fixture.size(), 58u);
  FreshDefaults();
  const std::vector<std::string> defaults = SplitLines(ConfigFileText());
  const std::map<size_t, std::string> todaysPaths = {
      {9, " VIA WIDE1-1,WIDE2-1"},    {45, "MH VIA WIDE1-1,WIDE2-1"}, {46, "W1 VIA WIDE1-1"},
      {47, "W2 VIA WIDE2-1"},         {48, "RM VIA WIDE1-1,WIDE2-2"}, {49, "WW VIA WIDE2-2"},
      {50, "*"},
  };
  // The first two lines are left out because FreshDefaults blanks the own lines, while the fixture
  // names a station of its own.
  for (size_t i = 2; i < 58; ++i) {
    const auto today = todaysPaths.find(i + 1);
    EXPECT_EQ(defaults[i], today == todaysPaths.end() ? fixture[i] : today->second) << "line " << i + 1;
  }
  EXPECT_EQ(fixture[8], " VIA WIDE");
  EXPECT_EQ(fixture[49], "WW VIA WIDE,WIDE");

  st.Start();
  const std::vector<std::string> loaded = SplitLines(ConfigFileText());
  EXPECT_EQ(loaded[0], "NOCALL    @011000z0000.00N/00000.00W/Test station") << "the report time is refreshed";
  for (size_t i = 1; i < 58; ++i) {
    if (i == 6) continue;  // no view was saved: start-up takes the map list's default view
    EXPECT_EQ(loaded[i], fixture[i]) << "line " << i + 1;
  }
  EXPECT_EQ(loaded[6], "45,100,2048") << "the default map list's view";
  EXPECT_EQ(G.set.MyCall, "NOCALL   ");
  EXPECT_EQ(G.diag.LastErrorCode, 0);
}

// The centre latitude serves as the probe because it is the first item of the file's seventh line,
// where its written form is easy to cut out. The first loop checks writing, the second reading.
TEST(ConfigFile, NumbersAreWrittenShortAndReadInAnyDecimalForm) {
  Station st;
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& c : {Case{-1, "-1"},
                        {0, "0"},
                        {8192, "8192"},
                        {.5f, ".5"},
                        {-.25f, "-.25"},
                        {38.12345f, "38.12345"},
                        {-.001f, "-.001"},
                        {1.5e8f, "1.5E+08"}}) {
    G.set.CenterLat = c.value;
    // Mid counts from 1, and one character more than the number is taken, so the comma is compared
    // as well. Without it a longer form would pass by its beginning, .50 for .5 for example.
    EXPECT_EQ(text::Mid(SplitLines(ConfigFileText())[6], 1, int(std::string(c.text).size()) + 1),
              std::string(c.text) + ",")
        << c.value;
  }
  for (const char* form : {".5", "0.5", "+.5", "5E-1", "5e-01", " .50000 ", "0.5D0"}) {
    std::vector<std::string> lines = SplitLines(ConfigFileText());
    // The same form stands first and last on the line, so it is read once with a comma after it
    // and once with the end of the line after it.
    lines[6] = std::string(form) + ",1," + form;
    ApplyConfigLines(lines);
    EXPECT_EQ(G.set.CenterLat, .5f) << form;
    EXPECT_EQ(G.set.ViewRange, .5f) << form;
  }
}

TEST(ConfigFile, EverySettingSurvivesSaveAndReload) {
  Station st;
  st.Start();
  ChangeEverySavedSetting();
  // This must be a copy, since FreshDefaults resets G.set before the comparison. The own lines are
  // copied separately for the same reason, as they are not part of the settings.
  const Settings before = G.set;
  const StationRow ownLine = OwnStationLine();
  const std::string ownStatus = OwnStatusLine().Str();
  const Settings fresh;
// A setting still at its default would pass the comparison after the reload even if the file never
// held it. This check makes the later one mean something, and it fails when a setting is added to
// the macro but not to ChangeEverySavedSetting.
#define KELM_CHANGED(f) EXPECT_NE(before.f, fresh.f) << #f " was left at its default";
  KELM_SAVED_SETTINGS(KELM_CHANGED)
  st.Type("\r");  // the extension question: keep KEL
  SaveConfig();
  std::string golden;
  ASSERT_EQ(platform::ReadFile(std::string(KELM_TEST_DATA_DIR) + "/CFIG821.ALL", golden, true), 0);
  // The own line still carries the zeros given by ChangeEverySavedSetting, while the golden file
  // holds the time a load would put there. Eight characters from column 11 are replaced and the
  // rest of the line stays.
  OwnStationLine().SetMid(11, "@011000z");
  EXPECT_EQ(ConfigFileText(), golden) << "every value in its line and place, in its written form";
  EXPECT_EQ(G.view.HomeLat, before.CenterLat) << "the saved view is the End key's home view";
  EXPECT_EQ(G.view.HomeRange, before.ViewRange);

  // Everything goes back to the defaults before the load, so each changed value found afterwards
  // must have come from the file.
  FreshDefaults();
  LoadConfig();
  EXPECT_EQ(G.diag.LastErrorCode, 0);
  const Settings& after = G.set;
#define KELM_SAME(f) EXPECT_EQ(after.f, before.f) << #f;
  KELM_SAVED_SETTINGS(KELM_SAME)
  for (size_t i = 0; i < after.AltPaths.size(); ++i) {
    EXPECT_EQ(after.AltPaths[i].name, before.AltPaths[i].name) << i;
    EXPECT_EQ(after.AltPaths[i].percent, before.AltPaths[i].percent) << i;
  }
  // The saved views the file keeps (view 1 is the map list's default view, set as the list loads).
  for (size_t v : {3, 5, 7, 9}) {
    EXPECT_EQ(after.MapPresetLat[v], before.MapPresetLat[v]) << v;
    EXPECT_EQ(after.MapPresetLon[v], before.MapPresetLon[v]) << v;
    EXPECT_EQ(after.MapPresetRange[v], before.MapPresetRange[v]) << v;
  }
  // The line is compared in three pieces around the time: columns 1 to 10 with the call, 11 to 18
  // with the refreshed time, and from 19 on the position and comment, which must be untouched.
  EXPECT_EQ(OwnStationLine().Mid(1, 10), ownLine.Mid(1, 10));
  EXPECT_EQ(OwnStationLine().Mid(11, 8), "@011000z") << "the own report time is refreshed on load";
  EXPECT_EQ(OwnStationLine().Mid(19), ownLine.Mid(19));
  EXPECT_EQ(OwnStatusLine().Str(), ownStatus);
  EXPECT_EQ(after.MyCall, "W1AW-12  ");
  // The position is worked out from the text of the own line: 4134.56N is 41 + 34.56/60 = 41.576,
  // and 07243.21W is 72 + 43.21/60 = 72.7202, with west counted as positive. The tolerance leaves
  // room for single precision.
  EXPECT_NEAR(OwnLat(), 41 + 34.56 / 60, 1e-4);
  EXPECT_NEAR(OwnLon(), 72 + 43.21 / 60, 1e-4);
}

// Settings newer than the fixed lines (the colour switch, the KISS timings) follow them as
// "Name=value" lines, only when changed, and come back on the next start.
TEST(ConfigFile, NamedSettingsFollowTheFixedLinesOnlyWhenChanged) {
  // Each save asks for the extension, so an Enter has to be typed before each SaveConfig.
  // KissPersist is left alone on purpose: it must neither add a line, which would make 62 instead
  // of 61, nor change from -1 on the reload.
  Station st;
  st.Start();
  st.Type("\r");
  SaveConfig();
  EXPECT_EQ(SplitLines(ConfigFileText()).size(), 58u) << "a station at its defaults keeps its 58 lines";

  G.set.ColourOn = false;
  G.set.KissTxDelay = 30;
  G.set.KissSlotTime = 10;
  st.Type("\r");
  SaveConfig();
  const std::vector<std::string> lines = SplitLines(ConfigFileText());
  ASSERT_EQ(lines.size(), 61u);
  EXPECT_EQ(lines[58], "ColourOn=0");
  EXPECT_EQ(lines[59], "KissTxDelay=30");
  EXPECT_EQ(lines[60], "KissSlotTime=10");

  FreshDefaults();
  LoadConfig();
  EXPECT_FALSE(G.set.ColourOn);
  EXPECT_EQ(G.set.KissTxDelay, 30);
  EXPECT_EQ(G.set.KissPersist, -1) << "a setting not in the file keeps its default";
  EXPECT_EQ(G.set.KissSlotTime, 10);
}

TEST(ConfigFile, FileCutShortKeepsWhatItHasAndDefaultsForTheRest) {
  Station st;
  st.Start();
  ChangeEverySavedSetting();
  OwnStationLine().SetMid(11, "@011000z");  // as a load leaves it
  const std::string full = ConfigFileText();
  const std::vector<std::string> fullLines = SplitLines(full);
  FreshDefaults();
  // The reference for the lines beyond the cut is the state after loading nothing at all, not the
  // bare defaults, so anything a load changes even without input is already in it.
  ApplyConfigLines({});
  const std::vector<std::string> emptyLines = SplitLines(ConfigFileText());

  // Both ends count: a cut of 0 is an empty file and a cut of 58 a whole one. Only the whole one
  // may leave the error code at 0. Each turn starts from FreshDefaults, or values and the error
  // code of the longer or shorter file before would leak into this one.
  for (size_t cut = 0; cut <= 58; ++cut) {
    FreshDefaults();
    std::string part;
    for (size_t i = 0; i < cut; ++i) part += fullLines[i] + "\r\n";
    st.WriteFile("\\CFIG821.KEL", part);
    LoadConfig();
    EXPECT_EQ(G.diag.LastErrorCode, cut < 58 ? 62 : 0) << "cut at " << cut;
    const std::vector<std::string> now = SplitLines(ConfigFileText());
    for (size_t i = 0; i < 58; ++i)
      ASSERT_EQ(now[i], i < cut ? fullLines[i] : emptyLines[i]) << "cut at " << cut << ", line " << i + 1;
  }
}

TEST(ConfigFile, ShortFileAtStartUpRunsTheNewUserQuestions) {
  Station st;
  std::vector<std::string> lines = SplitLines(FileText("\\CFIG821.KEL"));
  // Forty lines are too few for a whole file, so start-up goes on to the questions. The ground
  // level is the third item of the 24th line, which is among those kept, and shows that the setup
  // works on top of what was read.
  lines.resize(40);
  lines[23] = "0,0,250";  // ground level, which the questions leave alone
  std::string part;
  for (const std::string& l : lines) part += l + "\r\n";
  st.WriteFile("\\CFIG821.KEL", part);
  // The answers are the call, Enter for the kind of TNC, N for no port, then Enter at the clock,
  // the time zone and the aux port. A key still waiting at the end would mean that fewer questions
  // were asked than this script expects.
  TypeAfterStartUp(st, "K1ABC\r\rN\r\r\r\r");
  st.Start();
  EXPECT_EQ(G.set.MyCall, "K1ABC    ");
  EXPECT_EQ(G.set.GroundLevelFt, 250) << "what the short file held is kept";
  EXPECT_FALSE(st.vb().KeysPending());
}

TEST(ConfigFile, NumbersOutOfRangeAreBroughtIntoRangeBeforeTheMapUsesThem) {
  // A map centre of 1e10 once reached the map's conversion to screen positions (undefined
  // behaviour, caught by the sanitizers); the station now starts on the nearest usable view.
  struct Case {
    const char* view;  // line 7: centre latitude, longitude, range
    float lat, lon, range;
  };
  // A finite value beyond the limits is taken to the nearest one: 1e10 as latitude becomes 90,
  // -1e10 as longitude -180, 1e30 as range 8192 and a range of -5 becomes 0.125. NAN in the last
  // two rows is a mark for the checks below, not an expected value.
  const Case cases[] = {
      {"1e10,-1e10,1e30", 90, -180, 8192},
      {"-1e10,1e10,-5", -90, 180, 0.125f},
      // Past the largest single-precision number (infinity), and no number at all: the file's
      // values are refused and the station starts on a usable view (NaN here: any such view).
      {"1e39,-1e39,1e39", NAN, NAN, NAN},
      {"nan,inf,-inf", NAN, NAN, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    Station st;
    std::vector<std::string> lines = SplitLines(FileText("\\CFIG821.KEL"));
    ASSERT_EQ(lines.size(), 58u);
    lines[6] = c.view;
    lines[19] = "99,0,-1";  // a time zone no clock has
    lines[34] = "0,0,1";    // a path limit that would drop every digipeated packet
    std::string file;
    for (const std::string& l : lines) file += l + "\r\n";
    st.WriteFile("\\CFIG821.KEL", file);
    st.Start();
    // NaN equals nothing, not even itself, so the mark has to be found with isnan. The range
    // checks that follow are written as two comparisons joined by &&, which are false for a NaN,
    // so a NaN left in the settings fails them too.
    if (std::isnan(c.lat)) {
      EXPECT_TRUE(G.set.CenterLat >= -90 && G.set.CenterLat <= 90) << G.set.CenterLat;
      EXPECT_TRUE(G.set.CenterLon >= -180 && G.set.CenterLon <= 180) << G.set.CenterLon;
      EXPECT_TRUE(G.set.ViewRange >= 0.125f && G.set.ViewRange <= 8192) << G.set.ViewRange;
    } else {
      EXPECT_EQ(G.set.CenterLat, c.lat);
      EXPECT_EQ(G.set.CenterLon, c.lon);
      EXPECT_EQ(G.set.ViewRange, c.range);
    }
    // A bad time zone is not taken to the nearest legal one but goes back to the default, while
    // the path limit of 1 is raised to 4.
    EXPECT_EQ(G.set.TimeZone, Settings{}.TimeZone);
    EXPECT_EQ(G.set.PathLengthLimit, 4);
    // Drawing the map and placing the cursor turn the view into screen positions and into degrees
    // and minutes. These are the conversions that an unusable centre or range would upset, so they
    // are run here and not just the stored numbers checked.
    RedrawMap();
    CursorToCenter();  // writes the centre's position as degrees and minutes
    st.RunFor(2);
  }
}

TEST(ConfigFile, JunkFilesLoadWithoutHarmAndSaveToAFixedPoint) {
  Station st;
  // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a round
  // that fails can be run again with the same bytes.
  std::mt19937 rng(20270101);
  const std::string alphabet = "0123456789.,-+eE\" \t\r\nAZaz\\/\x1a";
  for (int round = 0; round < 120; ++round) {
    std::string junk(rng() % 3000, ' ');
    // Odd rounds use any byte at all. Even rounds draw from digits, signs, quotes, commas and line
    // ends, so that more of the junk gets past the line splitting and into the reading of items
    // and numbers.
    for (char& c : junk) c = round % 2 ? char(rng()) : alphabet[rng() % alphabet.size()];
    FreshDefaults();
    st.WriteFile("\\CFIG821.KEL", junk);
    LoadConfig();
    // The first load may change the junk as it likes, so it is not compared with its input. What
    // is saved from it must then load and save without any further change; a value read
    // differently from how it was written would drift here.
    const std::string once = ConfigFileText();
    ASSERT_EQ(SplitLines(once).size(), 58u);
    EXPECT_TRUE(G.set.ScreenLines == 25 || G.set.ScreenLines == 43);
    EXPECT_LE(std::fabs(G.set.MapOffsetX), 2000);
    FreshDefaults();
    st.WriteFile("\\CFIG821.KEL", once);
    LoadConfig();
    ASSERT_EQ(ConfigFileText(), once) << "round " << round;
  }
}

TEST(ConfigFile, MapOffsetsBeyondTwoThousandYardsReadAsZero) {
  Station st;
  struct Case {
    const char* line;
    float y, x;
  };
  // The north-south offset comes first on the line. The limit itself is allowed, and each item is
  // judged alone: in "-2001,150" the first becomes 0 and the second stays 150.
  for (const Case& c : {Case{"5000,-5000", 0, 0}, {"2000,-2000", 2000, -2000}, {"-2001,150", 0, 150}}) {
    std::vector<std::string> lines = SplitLines(FileText("\\CFIG821.KEL"));
    lines[28] = c.line;
    ApplyConfigLines(lines);
    EXPECT_EQ(G.set.MapOffsetY, c.y) << c.line;
    EXPECT_EQ(G.set.MapOffsetX, c.x) << c.line;
  }
}

TEST(ConfigFile, FieldLinesReadQuotedAndBareItemsAndShortLines) {
  Station st;
  std::vector<std::string> lines = SplitLines(FileText("\\CFIG821.KEL"));
  lines[3] = "  COM2: , \"KISS, mode\"";                // bare text, quoted text holding a comma
  lines[5] = "-1,\"4800";                               // a quote left open runs to the line end
  lines[24] = "100";                                    // fewer items than the line holds
  lines[25] = "\"WIDE\" junk after the quote,43,\"\"";  // anything between a quote and the comma is skipped
  lines[2] = "MAPLIST.usa.old";
  ApplyConfigLines(lines);
  EXPECT_EQ(G.set.TncPortName, "COM2:");
  EXPECT_EQ(G.set.TncDeviceKind, "KISS, mode");
  EXPECT_TRUE(G.set.TncPortOn);
  EXPECT_EQ(G.set.TncBaud, "4800");
  // The open quote in the speed took the rest of the line, so no third item was left. An item that
  // is missing keeps the value it had, here the default alias, and is not emptied. The low
  // temperature limit further down stays at -99 in the same way.
  EXPECT_EQ(G.set.HfAlias, "ECHO");
  EXPECT_EQ(G.set.HighTempLimit, 100);
  EXPECT_EQ(G.set.LowTempLimit, -99);
  EXPECT_EQ(G.set.VhfAlias, "WIDE");
  EXPECT_EQ(G.set.ScreenLines, 43);
  EXPECT_EQ(G.set.MapListExt, "usa.old") << "the text after the first dot";
}

TEST(ConfigFile, MissingFileRecordsNotFound) {
  Station st;
  st.RemoveFile("\\CFIG821.KEL");
  LoadConfig();
  EXPECT_EQ(G.diag.LastErrorCode, 53);
  // The message stands on the top line from column 61: twelve characters of file name and six of
  // "NotFnd" make the 18 read here.
  EXPECT_EQ(st.Read(1, 61, 18), "\\CFIG821.KELNotFnd");
}

// ---- Saving -------------------------------------------------------------------------------------

TEST(SaveConfig, ExtensionAnswerChoosesThePaddedFileName) {
  struct Case {
    const char* answer;
    const char* name;  // G.files.ConfigFileName
    const char* file;  // on disk: blanks at the end of the extension are not part of it
  };
  // The answer loses a leading slash, goes to upper case, is cut to three characters and filled
  // with blanks to three: "gpsx" becomes GPS and "w" becomes W with two blanks. Enter or a slash
  // alone keeps KEL.
  const Case cases[] = {
      {"/hf\r", "\\CFIG821.HF ", "CFIG821.HF"},   {"\r", "\\CFIG821.KEL", "CFIG821.KEL"},
      {"gpsx\r", "\\CFIG821.GPS", "CFIG821.GPS"}, {"/\r", "\\CFIG821.KEL", "CFIG821.KEL"},
      {"w\r", "\\CFIG821.W  ", "CFIG821.W"},
  };
  for (const Case& c : cases) {
    Station st;
    st.Start();
    // The station starts with this file in place, so it is removed first. Otherwise the rows that
    // keep KEL would find a file even if nothing had been saved.
    st.RemoveFile("\\CFIG821.KEL");
    G.set.CwSpeedWpm = 17;
    st.Type(c.answer);
    SaveConfig();
    EXPECT_EQ(G.files.ConfigFileName, c.name) << c.answer;
    EXPECT_TRUE(fs::is_regular_file(fs::path(st.Dir()) / c.file)) << c.answer;
    EXPECT_EQ(FileText(c.name), ConfigFileText()) << c.answer;
  }
}

TEST(SaveConfig, SavedExtensionIsWhatTheSwitchLoads) {
  Station st;
  st.Start();
  G.set.CwSpeedWpm = 17;
  st.Type("/hf\r");
  SaveConfig();
  // The same station directory is used again with the store and the own lines cleared, so the
  // speed of 17 can only come back from the file the switch names. Given by the switch, the
  // extension is kept without the blanks that the question adds.
  ResetStation();
  ClearOwnLines();
  st.Start("/HF");
  EXPECT_EQ(G.files.ConfigFileName, "\\CFIG821.HF");
  EXPECT_EQ(G.set.CwSpeedWpm, 17);
}

TEST(SaveConfig, ShowsTheExtensionHelpAndTheSavingLine) {
  Station st;
  st.Start();
  st.Type("\r");
  SaveConfig();
  EXPECT_EQ(st.Row(25).substr(0, 30), " invoke KELM from DOS, you can");
  EXPECT_NE(st.Row(23).find("|MYA RELAY"), std::string::npos)
      << "the status lines are redrawn after the save";
}

TEST(SaveConfig, ErrorInThisPassSkipsTheSave) {
  Station st;
  st.Start();
  const std::string old = FileText("\\CFIG821.KEL");
  // The setting is changed so that a save made in spite of the error would show in the file. No
  // answer is typed either, since the question must not come up.
  G.set.CwSpeedWpm = 17;
  G.diag.LastErrorCode = 53;
  SaveConfig();
  EXPECT_EQ(FileText("\\CFIG821.KEL"), old);
  EXPECT_EQ(st.Row(25).find("CFIGfile"), std::string::npos) << "not even the question is asked";
}

TEST(SaveConfig, FailedWriteKeepsTheOldFileAndSaysSo) {
  using platform::WriteStep;
  struct Case {
    WriteStep step;
    const char* cause;  // a glitch that does not clear ends as a device fault
  } cases[] = {{WriteStep::Create, "error 25"},
               {WriteStep::Data, "disk full"},
               {WriteStep::Flush, "error 25"},
               {WriteStep::Rename, "error 25"},
               {WriteStep::ReadOnly, "read-only"}};
  for (const auto& [step, cause] : cases) {
    Station st;
    st.Start();
    const std::string old = FileText("\\CFIG821.KEL");
    G.set.CwSpeedWpm = 17;
    // The last argument makes the fault stay, so the retry that helps against a passing glitch
    // fails too.
    platform::InjectWriteFault(step, 1, true);
    st.Type("\r");
    SaveConfig();
    // The faults are set in the platform, outside the station, so they are cleared before the
    // checks and before the next case starts a station of its own.
    platform::ClearWriteFaults();
    EXPECT_EQ(FileText("\\CFIG821.KEL"), old) << int(step);
    const std::string said = std::string(" Config NOT saved (") + cause + "): \\CFIG821.KEL is as it was";
    EXPECT_EQ(st.Row(23).substr(0, said.size()), said) << int(step);
    EXPECT_NE(G.diag.LastErrorCode, 0);
    int files = 0;
    // The station directory must hold one regular file, the old configuration. A leftover from a
    // write that was broken off would make it two.
    for (const auto& e : fs::directory_iterator(st.Dir())) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no temporary file is left behind, step " << int(step);
  }
}

TEST(SaveConfig, GlitchThatClearsIsRetriedAndTheSaveCompletes) {
  Station st;
  st.Start();
  G.set.CwSpeedWpm = 17;
  // Without the last argument the fault strikes once, so the second try goes through. The message
  // on the top line is what shows that the first try did fail.
  platform::InjectWriteFault(platform::WriteStep::Flush, 1);
  st.Type("\r");
  SaveConfig();
  EXPECT_EQ(FileText("\\CFIG821.KEL"), ConfigFileText());
  EXPECT_EQ(st.Read(1, 61, 11), "I/O-glitch-");
}

// ---- New-user setup -----------------------------------------------------------------------------

// A TCP port of this machine that takes connections (and a port number free once it is gone).
struct Listener {
  // The descriptor is closed when the Listener goes, which frees the port; a connection to that
  // number is then refused. A test that needs the port to answer must keep its Listener alive
  // until the setup has run.
  platform::OwnedFd fd;
  int port = 0;
  Listener() {
    fd = platform::OwnedFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The address is zeroed, which leaves the port at 0, and bind then picks a free one;
    // getsockname reads back which. Nothing here calls accept: once listen has been called the
    // system itself completes connections up to the backlog, which is enough for a try at
    // connecting.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd.Get(), reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd.Get(), 4);
    socklen_t len = sizeof a;
    getsockname(fd.Get(), reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
};

// A station without a configuration file, with `answers` typed for the questions.
struct NewUser {
  // The answers are already waiting when the constructor returns. A test then calls either
  // st.Start(), where the setup runs because the file is missing, or NewUserSetup() alone when
  // only the questions matter.
  Station st;
  explicit NewUser(const std::string& answers) {
    st.vb().deadline = st.Epoch() + 3600;  // a question nobody answers fails the test quickly
    st.RemoveFile("\\CFIG821.KEL");
    // The ports the answers name stand for scripted devices, never for this machine's own.
    UseTncChannel(std::make_unique<platform::FakeChannel>());
    UseAuxChannel(std::make_unique<platform::FakeChannel>());
    TypeAfterStartUp(st, answers);
  }
};

TEST(NewUserSetup, FirstStartAsksTheQuestionsAndBuildsTheOwnLines) {
  // The answers in order: call, kind of TNC (Enter), port 2, speed 1200, band (Enter), TNC type K,
  // dual band (Enter), clock z, zone -8, aux port 1, device G, its speed and refresh time (Enter
  // twice), transmit time 60, and Enter at the offer to beacon by speed.
  NewUser nu("n0call-9\r\r2\r1200\r\rK\r\rz\r-8\r1\rG\r\r\r60\r\r");
  nu.st.Start();
  const Settings& s = G.set;
  EXPECT_FALSE(nu.st.vb().KeysPending());
  EXPECT_EQ(s.MyCall, "N0CALL-9 ");
  EXPECT_TRUE(s.TncPortOn);
  EXPECT_EQ(s.TncPortName, "COM2:");
  EXPECT_EQ(s.TncBaud, "1200");
  EXPECT_FALSE(s.HfMode);
  EXPECT_EQ(s.TncType, 3);
  EXPECT_EQ(s.DualBandTnc, 0);
  EXPECT_TRUE(s.ClockIsZulu);
  EXPECT_EQ(s.TimeZone, -8);
  EXPECT_EQ(s.AuxPortName, "COM1:");
  EXPECT_TRUE(s.GpsOn);
  EXPECT_EQ(s.AuxBaud, "4800");
  EXPECT_EQ(s.AuxRefreshSecs, 30);
  EXPECT_EQ(s.AuxTransmitSecs, 60);
  EXPECT_EQ(OwnStationLine().Trimmed(), "N0CALL-9  @011000z0000.00N/00000.00W/NewUser");
  EXPECT_EQ(OwnStatusLine().Str(), text::Pad("N0CALL-9  011000 >011000zNONE", 80));
  EXPECT_EQ(s.CenterLat, 45) << "no view was set up: the map list's default view";
  EXPECT_EQ(s.ViewRange, 2048);
  // The own line was built with a position of zero degrees, which is also a real place. This flag
  // is what tells a position not yet entered from one that was.
  EXPECT_TRUE(G.dec.OwnPositionUnset);
  EXPECT_EQ(G.diag.LastErrorCode, 0);
}

TEST(NewUserSetup, TheAnswersAreSavedWhenTheQuestionsEnd) {
  {
    NewUser nu("k1new\r\rN\r\r\r\r");
    nu.st.Start();
    EXPECT_TRUE(platform::FileExists("\\CFIG821.KEL")) << "written without the setup menu's SAVE";
    // Q and Esc end the station without saving anything, so the file read next is the one the
    // setup itself wrote.
    nu.st.Type("q\x1b");
    nu.st.RunFor(10);
    std::string file;
    ASSERT_EQ(platform::ReadFile("\\CFIG821.KEL", file), 0);
    NewUser again("");  // a fresh station directory: only the file is carried over
    again.st.WriteFile("\\CFIG821.KEL", file);
    again.st.Start();
    EXPECT_EQ(G.set.MyCall, "K1NEW    ") << "the next start asks nothing";
    EXPECT_EQ(G.diag.LastErrorCode, 0);
  }
}

TEST(SaveConfig, TheDemoTncsPseudoTerminalIsNeverSaved) {
  Station st;
  st.Start();
  // As --demo leaves it: the simulator's pseudo-terminal stands in for the configured (no) port.
  G.ser.DemoTncPort = {"/dev/pts/77", "NONE", false, "TNC", 0};
  G.set.TncPortName = "/dev/pts/77";
  G.set.TncPortOn = true;
  // The configured port is put into the text only; the settings stay as they are, so the station
  // goes on with its simulator. The exchange depends on the port name still being the one in
  // DemoTncPort, which is why the port set further down is written as it stands.
  std::vector<std::string> lines = SplitLines(ConfigFileText());
  EXPECT_EQ(lines[3], "\"NONE\",\"TNC\"");
  EXPECT_EQ(lines[5].substr(0, 2), "0,") << "the port stays off";
  EXPECT_EQ(G.set.TncPortName, "/dev/pts/77") << "the running station keeps its simulated TNC";
  EXPECT_TRUE(G.set.TncPortOn);
  // A port the operator set up during the demo is theirs, and is saved.
  G.set.TncPortName = "/dev/ttyUSB0";
  lines = SplitLines(ConfigFileText());
  EXPECT_EQ(lines[3], "\"/dev/ttyUSB0\",\"TNC\"");
}

TEST(NewUserSetup, CallSignAnswers) {
  struct Case {
    const char* answer;
    const char* call;
  };
  // Fewer than three characters are no call sign and leave NOCALL. Others lose the blanks around
  // them, go to upper case and are fitted to nine characters: "k1a" gains six blanks, while
  // "VE3ABCDEF-15" is cut before its dash.
  for (const Case& c : {Case{"ab\r", "NOCALL   "},
                        {"\r", "NOCALL   "},
                        {"k1a\r", "K1A      "},
                        {"  w1aw  \r", "W1AW     "},
                        {"VE3ABCDEF-15\r", "VE3ABCDEF"}}) {
    NewUser nu(std::string(c.answer) + "\rN\r\r\r\r");
    NewUserSetup();
    EXPECT_EQ(G.set.MyCall, c.call) << c.answer;
  }
}

// Esc at any question cancels the setup: nothing of the answers is kept or saved, the station
// runs as a plain NOCALL station without ports, and the next start asks again.
TEST(NewUserSetup, EscAtAQuestionCancelsTheWholeSetup) {
  // The scripts reach Esc after more and more answers, so it is not enough to stop asking: a call,
  // a port or a clock already answered has to be taken back as well.
  for (const char* keys : {"\x1b", "k1new\r\x1b", "k1new\r/dev/ttyUSB0\r\x1b", "k1new\rN\r\rz\r-8\r\x1b",
                           "k1new\rN\r\r\r1\rG\r4800\r\x1b"}) {
    SCOPED_TRACE(keys);
    NewUser nu(keys);
    nu.st.Start();
    EXPECT_FALSE(nu.st.vb().KeysPending());
    EXPECT_FALSE(platform::FileExists("\\CFIG821.KEL")) << "nothing saved";
    EXPECT_EQ(G.set.MyCall, "NOCALL   ");
    EXPECT_FALSE(G.set.TncPortOn);
    EXPECT_FALSE(G.set.GpsOn);
    EXPECT_FALSE(G.set.ClockIsZulu);
    EXPECT_EQ(OwnStationLine().Mid(1, 9), "NOCALL   ");
    EXPECT_EQ(G.diag.LastErrorCode, 0);
  }
}

// On a first start the values given with --set are the defaults of the questions: Enter takes
// them, they are what the file keeps (the next start, without --set, runs with them), and an
// answer typed still wins. Before, Enter at the port question saved "COM1:" while the run used
// the port given.
TEST(NewUserSetup, SetValuesAreTheQuestionsDefaultsAndAreSaved) {
  // The Listener must outlive the loop, because the address is tried while the questions run. Were
  // it gone, the setup would ask whether to keep the address, and the scripted keys would no
  // longer fit.
  Listener kiss;  // a software TNC's KISS port that answers when it is tried
  const std::string at = "127.0.0.1:" + std::to_string(kiss.port);
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> sets;
    std::string keys;  // from the call sign on
    std::function<void(const Settings&)> check;
  } cases[] = {
      {"a KISS TCP port, Enter at its kind and its address",
       {{"TncPortName", "kiss-tcp:" + at}},
       "k1new\r\r\r\r\r\r\r",
       [&](const Settings& s) {
         EXPECT_EQ(s.TncPortName, "kiss-tcp:" + at);
         EXPECT_TRUE(s.TncPortOn);
       }},
      {"the call, the speed, the band, the clock",
       {{"MyCall", "n0set"}, {"TncBaud", "1200"}, {"HfMode", "-1"}, {"ClockIsZulu", "-1"}, {"TimeZone", "2"}},
       "\r\r1\r\r\r\r\r\r\r\r",
       [](const Settings& s) {
         EXPECT_EQ(s.MyCall, "N0SET    ");
         EXPECT_EQ(s.TncPortName, "COM1:");
         EXPECT_EQ(s.TncBaud, "1200");
         EXPECT_TRUE(s.HfMode);
         EXPECT_TRUE(s.ClockIsZulu);
         EXPECT_EQ(s.TimeZone, 2);
       }},
      {"a text TNC's device, Enter",
       {{"TncPortName", "/dev/ttyUSB0"}},
       "k1new\r\r\r\r\r\r\r\r\r\r",
       [](const Settings& s) { EXPECT_EQ(s.TncPortName, "/dev/ttyUSB0"); }},
      {"answers typed over the given values",
       {{"TncPortName", "/dev/ttyUSB0"}, {"TncBaud", "1200"}, {"ClockIsZulu", "-1"}},
       "k1new\r\r2\r4800\r\r\r\rL\r\r\r",
       [](const Settings& s) {
         EXPECT_EQ(s.TncPortName, "COM2:");
         EXPECT_EQ(s.TncBaud, "4800");
         EXPECT_FALSE(s.ClockIsZulu);
       }},
      {"a GPS on the aux port",
       {{"AuxPortName", "/dev/ttyUSB1"}, {"GpsOn", "-1"}, {"AuxBaud", "9600"}},
       "k1new\r\rN\r\r\r\r\r\r\r\r\r",
       [](const Settings& s) {
         EXPECT_EQ(s.AuxPortName, "/dev/ttyUSB1");
         EXPECT_TRUE(s.GpsOn);
         EXPECT_EQ(s.AuxBaud, "9600");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file;
    {
      // Each case runs twice. The first station gets the --set values and the typed answers; its
      // file is taken before it goes. The second gets that file alone, and the same check must
      // hold, so a value that was used for the run but not written is found.
      NewUser nu(c.keys);
      StartOptions options;
      options.sets = c.sets;
      nu.st.Start("", options);
      EXPECT_FALSE(nu.st.vb().KeysPending());
      c.check(G.set);
      file = FileText("\\CFIG821.KEL");
    }
    NewUser again("");  // the next start, without --set: the file holds the same
    again.st.WriteFile("\\CFIG821.KEL", file);
    again.st.Start();
    EXPECT_EQ(G.diag.LastErrorCode, 0);
    c.check(G.set);
  }
}

// The questions show the values given as their defaults: the kind of TNC a port given is, and
// its address.
TEST(NewUserSetup, TheQuestionsShowTheValueGiven) {
  Listener kiss;
  const std::string at = "127.0.0.1:" + std::to_string(kiss.port);
  NewUser nu("k1new\r\r\r\r\r\r\r");
  std::vector<std::string> shown;
  int read = 0;
  // Six reads take "k1new" and its Enter, so the seventh is the Enter at the kind of TNC and the
  // eighth the one at the address. At those moments the question is still on the screen. The count
  // goes up on every read, since the increment stands on the left of the ||.
  nu.st.vb().onKeyRead = [&](const std::string&) {
    if (++read == 7 || read == 8) shown.push_back(nu.st.Row(23) + nu.st.Row(24));  // the kind, the address
  };
  StartOptions options;
  options.sets = {{"TncPortName", "kiss-tcp:" + at}};
  nu.st.Start("", options);
  // The callback refers to the locals above, which are destroyed before the station is, so it is
  // taken off as soon as the start is over.
  nu.st.vb().onKeyRead = nullptr;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Kind of TNC: T, K, N, A or F [N]"), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("KISS over TCP address HOST:PORT [" + at + "]"), std::string::npos) << shown[1];
}

TEST(NewUserSetup, NoTncSwitchesTransmissionOff) {
  for (const char* answer : {"N\r", "n\r", "NONE\r", "none\r"}) {
    NewUser nu(std::string("K1ABC\r\r") + answer + "\r\r\r");
    NewUserSetup();
    EXPECT_FALSE(G.set.TncPortOn) << answer;
    EXPECT_EQ(G.set.TncPortName, "NONE") << answer;
    EXPECT_FALSE(G.set.TransmitOn) << answer;
    EXPECT_FALSE(nu.st.vb().KeysPending()) << "no TNC questions follow, " << answer;
  }
}

TEST(NewUserSetup, TncAnswers) {
  struct Case {
    const char* keys;  // port, baud, band, type, dual band
    const char* port;
    int type, dual;
    bool hf;
  };
  // Rows that differ in one answer show what it does: for the type, A gives -1 but AEA gives 0 as
  // Enter does; for dual band, K gives 1, A gives 2 and Enter 0. The word before the first colon
  // of a port goes to lower case, while the host keeps its letters as typed.
  const Case cases[] = {
      {"\r\r\r\r\r", "COM1:", 0, 0, false},
      {"/dev/ttyUSB0\r\rH\rA\rA\r", "/dev/ttyUSB0", -1, 2, true},
      {"tcp:Tnc.local:8001\r\r\rT\rK\r", "tcp:Tnc.local:8001", 4, 1, false},
      {"kiss:/dev/ttyACM0\r\r\rP\r\r", "kiss:/dev/ttyACM0", 8, 0, false},
      {"KISS-TCP:localhost:8001\r\r\rAEA\r\r", "kiss-tcp:localhost:8001", 0, 0, false},
      {"5\r3\r\r\rD\r\r", "COM3:", 9, 0, false},  // not a port: asked again
  };
  for (const Case& c : cases) {
    NewUser nu(std::string("K1ABC\r\r") + c.keys + "\r\r\r");
    NewUserSetup();
    EXPECT_FALSE(nu.st.vb().KeysPending()) << c.keys;
    EXPECT_TRUE(G.set.TncPortOn) << c.keys;
    EXPECT_EQ(G.set.TncPortName, c.port) << c.keys;
    EXPECT_EQ(G.set.TncType, c.type) << c.keys;
    EXPECT_EQ(G.set.DualBandTnc, c.dual) << c.keys;
    EXPECT_EQ(G.set.HfMode, c.hf) << c.keys;
    EXPECT_EQ(G.set.UnprotoPath, c.hf ? "" : " VIA WIDE1-1,WIDE2-1") << c.keys;
    EXPECT_EQ(nu.st.Row(25), std::string(80, ' ')) << "the prompt line is put back, " << c.keys;
  }
}

TEST(NewUserSetup, TimeZoneOutsideTwelveHoursKeepsMinusFive) {
  struct Case {
    const char* answer;
    float zone;
  };
  // Twelve itself is already refused on both sides, so the limits are exclusive. Fractions such as
  // 5.5 are taken, and 0 is an answer of its own, different from Enter, which leaves the -5.
  for (const Case& c : {Case{"13\r", -5},
                        {"12\r", -5},
                        {"-12\r", -5},
                        {"\r", -5},
                        {"-8\r", -8},
                        {"5.5\r", 5.5f},
                        {"0\r", 0}}) {
    NewUser nu(std::string("K1ABC\r\rN\r\r") + c.answer + "\r");
    G.set.TimeZone = 3;  // the setup starts from -5 whatever was there
    NewUserSetup();
    EXPECT_EQ(G.set.TimeZone, c.zone) << c.answer;
  }
}

TEST(NewUserSetup, AuxPortConflictConfiguresNoDevice) {
  struct Case {
    const char* tnc;
    const char* aux;
    bool comWarning;
  };
  // COM1 clashes with COM3 and COM2 with COM4, and those pairs also bring the warning. The other
  // rows name the same device twice: port 2 for both, COM1 under its name /dev/ttyS0, and a device
  // with or without "kiss:". They are refused without the warning.
  for (const Case& c : {Case{"1", "3", true},
                        {"2", "4", true},
                        {"3", "1", true},
                        {"4", "2", true},
                        {"2", "2", false},
                        {"1", "/dev/ttyS0", false},
                        {"/dev/ttyUSB0", "/dev/ttyUSB0", false},
                        {"kiss:/dev/ttyUSB1", "/dev/ttyUSB1", false}}) {
    SCOPED_TRACE(std::string(c.tnc) + " / " + c.aux);
    // After the TNC port six Enters pass its speed, band, type and dual band, then the clock and
    // the time zone, so that the next answer lands at the aux port. A port in conflict ends the
    // setup there, with no question about a device.
    NewUser nu("K1ABC\r\r" + std::string(c.tnc) + "\r\r\r\r\r\r\r" + c.aux + "\r");
    NewUserSetup();
    EXPECT_FALSE(nu.st.vb().KeysPending());
    const std::string notice = " *** COMM PORT CONFLICT.  GPS/LORAN/WX/DF IGNORED!";
    EXPECT_EQ(nu.st.Row(23).substr(0, notice.size()), notice) << c.aux;
    EXPECT_EQ(G.set.AuxPortName, "NONE") << c.aux;
    EXPECT_FALSE(G.set.GpsOn || G.set.OutGgaOn || G.set.WxStationKind || G.set.DfUnitKind) << c.aux;
    EXPECT_EQ(nu.st.Row(24).substr(0, 20) == "WARNING!  COM3/4 MUS", c.comWarning) << c.aux;
  }
}

TEST(NewUserSetup, AuxDevices) {
  struct Case {
    const char* keys;  // after the aux port "1" with the TNC on port 2
    int wx, rain, df;
    bool gps, out;
    const char* baud;
    float refresh, transmit;
    const char* port;
  };
  // Times that are too short are raised: the refresh of 2 in the second row becomes 5, and the 0
  // and 4 of the fourth become 5 and 10. The defaults depend on the device, 540 seconds between
  // transmissions for weather but 180 for the L device. An unknown device, X, leaves the aux port
  // at NONE although port 1 was answered.
  const Case cases[] = {
      {"W\r.2\rD\rY\r\r\r", -5, 127, 0, false, false, "2400", 15, 540, "COM1:"},
      {"w\r10\r\r2\r\r", -1, 10, 0, false, false, "2400", 5, 540, "COM1:"},
      {"W\r0.3\rD\rN\r20\r\r", -4, 0, 0, false, false, "2400", 20, 540, "COM1:"},
      {"D\rD\r\r0\r4\r", 0, 0, 99, false, false, "300", 5, 10, "COM1:"},
      {"D\rJ\r\r\r\r", 0, 0, 98, false, false, "4800", 10, 20, "COM1:"},
      {"D\r\r9600\r\r\r", 0, 0, -1, false, false, "9600", 10, 20, "COM1:"},
      {"L\r\r\r\r\r", 0, 0, 0, true, false, "4800", 30, 180, "COM1:"},
      {"O\r19200\r\r\r", 0, 0, 0, false, true, "19200", 30, 20, "COM1:"},
      {"X\r", 0, 0, 0, false, false, "4800", 30, 540, "NONE"},
  };
  for (const Case& c : cases) {
    NewUser nu(std::string("K1ABC\r\r2\r\r\r\r\r\r\r1\r") + c.keys);
    NewUserSetup();
    const Settings& s = G.set;
    EXPECT_FALSE(nu.st.vb().KeysPending()) << c.keys;
    EXPECT_EQ(s.WxStationKind, c.wx) << c.keys;
    EXPECT_EQ(s.RainGaugeUnits, c.rain) << c.keys;
    EXPECT_EQ(s.DfUnitKind, c.df) << c.keys;
    EXPECT_EQ(s.GpsOn, c.gps) << c.keys;
    EXPECT_EQ(s.OutGgaOn, c.out) << c.keys;
    EXPECT_EQ(s.AuxBaud, c.baud) << c.keys;
    EXPECT_EQ(s.AuxRefreshSecs, c.refresh) << c.keys;
    EXPECT_EQ(s.AuxTransmitSecs, c.transmit) << c.keys;
    EXPECT_EQ(s.AuxPortName, c.port) << c.keys;
  }
}

// The kinds of TNC beyond the text TNCs: each answer after the call sign, the devices the machine
// has (and those that are not there), and what the station is set up with.
TEST(NewUserSetup, OtherTncKinds) {
  const std::vector<std::string> found = {"/dev/serial/by-id/usb-FTDI_TNC-if00", "/dev/serial/by-id/usb-Pico-if00"};
  struct Case {
    const char* what;
    std::vector<std::string> devices, missing;
    std::string keys;  // from the kind question to the aux port question
    std::string port;
    bool portOn;
    std::string baud, feed, filter;
  };
  // Devices found can be picked by letter, so B is the second one, found[1], and Enter at the KISS
  // question takes the first. Digits still mean COM ports. A device that is not there needs a Y to
  // be kept; Enter there leads back to the port question, so the next answer is a new device.
  const Case cases[] = {
      {"text TNC on a device found, by its letter", found, {}, "\rB\r\r\r\r\r", found[1], true, "9600", "", ""},
      {"text TNC, COM ports still understood", found, {}, "t\r2\r4800\r\r\r\r", "COM2:", true, "4800", "", ""},
      {"KISS on the first device found", found, {}, "K\r\r1200\r\r", "kiss:" + found[0], true, "1200", "", ""},
      {"KISS on a device typed", {}, {}, "k\r/dev/ttyACM0\r\r\r", "kiss:/dev/ttyACM0", true, "9600", "", ""},
      {"KISS on COM1 when nothing is found", {}, {}, "K\r\r\r\r", "kiss:COM1:", true, "9600", "", ""},
      {"KISS on no device: asked again", {}, {}, "K\rN\rtcp:host:8001\r/dev/ttyUSB1\r\r\r", "kiss:/dev/ttyUSB1", true,
       "9600", "", ""},
      {"KISS on a device not there: asked again", {}, {"/dev/ttyUSB7"}, "K\r/dev/ttyUSB7\r\r/dev/ttyUSB1\r\r\r",
       "kiss:/dev/ttyUSB1", true, "9600", "", ""},
      {"KISS on a device not there, kept", {}, {"/dev/ttyUSB7"}, "K\r/dev/ttyUSB7\rY\r\r\r", "kiss:/dev/ttyUSB7", true,
       "9600", "", ""},
      {"an unknown kind is asked again", {}, {}, "X\rF\rfeed.example.net:14580\r\r", "NONE", false, "9600",
       "feed.example.net:14580", ""},
      {"feed only", {}, {}, "F\rfeed.example.net:14580\rr/39.7/-105/80\r", "NONE", false, "9600",
       "feed.example.net:14580", "r/39.7/-105/80"},
      {"feed only, a server without a port asked again", {}, {}, "F\rfeed.example.net\r\rhost:14580\r\r", "NONE", false,
       "9600", "host:14580", ""},
  };
  for (const Case& c : cases) {
    NewUser nu("K1ABC\r" + c.keys + "\r\r\r");
    // The lists are set after NewUser has built the station and before the setup runs, since the
    // questions offer and check devices by them.
    nu.st.vb().serialDevices = c.devices;
    nu.st.vb().missingDevices = c.missing;
    NewUserSetup();
    const Settings& s = G.set;
    EXPECT_FALSE(nu.st.vb().KeysPending()) << c.what;
    EXPECT_EQ(s.TncPortName, c.port) << c.what;
    EXPECT_EQ(s.TncPortOn, c.portOn) << c.what;
    EXPECT_EQ(s.TransmitOn, c.portOn) << c.what;
    EXPECT_EQ(s.TncBaud, c.baud) << c.what;
    EXPECT_EQ(s.FeedServer, c.feed) << c.what;
    EXPECT_EQ(s.FeedFilter, c.filter) << c.what;
    EXPECT_EQ(s.AuxPortName, "NONE") << c.what;
    // The list of devices is drawn over the screen while the question is open. Each row from 3
    // down is searched, so that a part of it left behind is found wherever it was drawn.
    for (int r = 3; r <= 25; ++r) EXPECT_EQ(nu.st.Row(r).find("Serial devices here"), std::string::npos) << c.what;
  }
}

// A software TNC's address is tried once before it is kept; one where nothing answered is kept only
// when the operator says so (what the station says about it: TryNetworkTnc's tests).
TEST(NewUserSetup, NetworkTncAddressesAreTriedBeforeTheyAreKept) {
  // To get an address where nothing answers, a Listener is opened for its port number and closed
  // again at the end of the block. The number is kept and the port is no longer listened on.
  int refused = 0;
  {
    Listener gone;
    refused = gone.port;
  }
  Listener kiss;
  const std::string up = "127.0.0.1:" + std::to_string(kiss.port), down = "127.0.0.1:" + std::to_string(refused);
  {
    NewUser nu("K1ABC\rN\r" + up + "\r\r\r\r\r");
    NewUserSetup();
    EXPECT_EQ(G.set.TncPortName, "kiss-tcp:" + up);
    EXPECT_FALSE(nu.st.vb().KeysPending()) << "no question whether to keep it";
  }
  {
    // The Enter after the dead address answers the question whether to keep it, and means no; the
    // address is then asked again. The four Enters at the end are for the band, the clock, the
    // time zone and the aux port.
    NewUser nu("K1ABC\rN\r" + down + "\r\r" + up + "\r\r\r\r\r");
    NewUserSetup();
    EXPECT_EQ(G.set.TncPortName, "kiss-tcp:" + up) << "asked again after nothing answered";
  }
  {
    NewUser nu("K1ABC\rA\r" + down + ":1\rY\rH\r\r\r\r");
    NewUserSetup();
    EXPECT_EQ(G.set.TncPortName, "agw:" + down + ":1") << "kept when told to";
    EXPECT_TRUE(G.set.HfMode);
    EXPECT_EQ(G.set.UnprotoPath, "");
  }
  {
    NewUser nu("K1ABC\rN\rnot an address\r" + up + "\r\r\r\r\r");
    NewUserSetup();
    EXPECT_EQ(G.set.TncPortName, "kiss-tcp:" + up);
    EXPECT_FALSE(nu.st.vb().KeysPending());
  }
}

TEST(NewUserSetup, AGpsOffersBeaconingBySpeedAndTurns) {
  for (const bool yes : {true, false}) {
    // The four Enters after G end its own line and take the defaults for the speed, the refresh
    // and the transmit time. The last answer is "y" in one run and empty in the other, which shows
    // that Enter means no.
    NewUser nu(std::string("K1ABC\r\r2\r\r\r\r\r\r\r1\rG\r\r\r\r") + (yes ? "y" : "") + "\r");
    NewUserSetup();
    EXPECT_FALSE(nu.st.vb().KeysPending());
    EXPECT_TRUE(G.set.GpsOn);
    EXPECT_EQ(G.set.SpeedBeaconOn, yes);
  }
}

// ---- Port names ---------------------------------------------------------------------------------

TEST(PortNames, AnswersAndTheirPortNames) {
  Station st;
  struct Case {
    const char* answer;
    const char* name;
  };
  // An empty name means the answer is refused. Words such as COM, NONE and the prefixes are taken
  // in either case and given back in one form, so "TCP:" becomes "tcp:". A port number of 99999 is
  // beyond the 65535 that TCP has. A quote in a device name is refused too; the file writes the
  // name between quotes, where it would end the item early.
  const Case cases[] = {
      {"1", "COM1:"},
      {"4", "COM4:"},
      {"com3", "COM3:"},
      {"COM2:", "COM2:"},
      {"n", "NONE"},
      {"None", "NONE"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"  /dev/serial/by-id/usb-X  ", "/dev/serial/by-id/usb-X"},
      {"tcp:localhost:8001", "tcp:localhost:8001"},
      {"TCP:10.0.0.2:8001", "tcp:10.0.0.2:8001"},
      {"kiss:/dev/ttyACM0", "kiss:/dev/ttyACM0"},
      {"kiss:2", "kiss:COM2:"},
      {"kiss-tcp:[::1]:8001", "kiss-tcp:[::1]:8001"},
      {"AGW:localhost:8000", "agw:localhost:8000"},
      {"agw:[::1]:8000:1", "agw:[::1]:8000:1"},
      {"agw:localhost", ""},
      {"agw:localhost:8000:x", ""},
      {"5", ""},
      {"0", ""},
      {"COM5", ""},
      {"ttyUSB0", ""},
      {"tcp:localhost", ""},
      {"tcp::8001", ""},
      {"tcp:host:99999", ""},
      {"tcp:host:80x", ""},
      {"kiss:", ""},
      {"kiss:N", ""},
      {"/dev/tty\"x", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PortNameFromAnswer(c.answer), c.name) << c.answer;
}

TEST(PortNames, Conflicts) {
  Station st;
  struct Case {
    const char *aux, *tnc;
    bool conflict;
  };
  // Names are compared by the device they reach, not by their spelling: a prefix such as "kiss:"
  // makes no difference, COM1 is the same as /dev/ttyS0 but not /dev/ttyS1, and host names match
  // in either case. COM2 and COM3 may be used together, and NONE leaves the other port free.
  const Case cases[] = {
      {"COM3:", "COM1:", true},
      {"COM4:", "COM2:", true},
      {"COM1:", "COM3:", true},
      {"COM2:", "COM4:", true},
      {"COM1:", "COM2:", false},
      {"COM3:", "COM2:", false},
      {"COM2:", "COM2:", true},
      {"COM1:", "/dev/ttyS0", true},
      {"/dev/ttyS1", "COM1:", false},
      {"/dev/ttyUSB0", "/dev/ttyUSB0", true},
      {"/dev/ttyUSB0", "/dev/ttyUSB1", false},
      {"kiss:/dev/ttyUSB0", "/dev/ttyUSB0", true},
      {"tcp:host:8001", "kiss-tcp:HOST:8001", true},
      {"tcp:host:8001", "tcp:host:8002", false},
      {"agw:host:8000", "AGW:HOST:8000", true},
      {"COM1:", "NONE", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PortsConflict(c.aux, c.tnc), c.conflict) << c.aux << " " << c.tnc;
}

// ---- The quit saves what the operator changed --------------------------------------------------

// The file a quit may rewrite carries a line no setting names: read and ignored, it is gone once
// the file is written again, so it tells whether the quit wrote the file.
constexpr const char* Marker = "NoSuchSetting=1";

// INPUT, MYdata, Posit at 39 44 N 104 59 W, every other question of the editor at its default.
constexpr const char* EnterPosition = "imp3944.00N\r10459.00W\r\r\r\r\r\ry\r";

TEST(QuitSavesTheConfiguration, WhatTheOperatorChangedAndNothingElse) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> sets;  // --set
    std::string keys;                                         // before Q
    const char* quit;                                         // the quit's keys
    bool written;
  } cases[] = {
      {"nothing changed", {}, "", "qx", false},
      {"the map zoomed and moved", {}, platform::ExtKey(platform::scan::PgUp) + "66" + platform::ExtKey(platform::scan::Home), "qx", false},
      {"a --set value alone", {{"TncBaud", "1200"}}, "", "qx", false},
      {"the own position", {}, EnterPosition, "qx", true},
      {"a menu's switch, quit with Q", {}, "cm", "qq\r\r", true},
      {"a menu's switch, quit with Q and no backup", {}, "cm", "qqn\r\r", true},
      {"a menu's switch beside a --set value", {{"TncBaud", "1200"}}, "cm", "qx", true},
      {"a menu's switch, then Q Esc", {}, "cm", "q\x1b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Station st;
    // The marker goes after the 58 fixed lines, where named settings are read, so the rest of the
    // file loads as usual.
    st.WriteFile("\\CFIG821.KEL", FileText("\\CFIG821.KEL") + Marker + "\r\n");
    StartOptions options;
    options.sets = c.sets;
    st.Start("", options);
    const std::string& keys = c.keys;  // (a NUL starts an extended key of two characters)
    // An extended key is a NUL and a second character that must arrive as one key, so the two are
    // sent together and the index moves past both. Sent one by one they would be taken for two
    // ordinary keys.
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == '\0') {
        st.Key(std::string(keys, i, 2));
        ++i;
      } else {
        st.Key(std::string(1, keys[i]));
      }
    }
    st.Type(c.quit);
    st.RunFor(60);
    ASSERT_TRUE(G.files.QuitRequested);
    const std::string file = FileText("\\CFIG821.KEL");
    EXPECT_EQ(file.find(Marker) == std::string::npos, c.written) << file;
    const std::vector<std::string> lines = SplitLines(file);
    ASSERT_GE(lines.size(), 58u);
    // This also holds in the case that writes the file while 1200 was given with --set: the
    // rewritten line still has 9600, so the quit saves the operator's change without making the
    // given value permanent.
    EXPECT_EQ(lines[5], "0,\"9600\",\"ECHO\"") << "a --set value stays out of the file";
    EXPECT_EQ(lines[6], "0,0,8192") << "the file keeps its view (none saved)";
    if (c.keys == EnterPosition) {
      // The position starts at column 19, after the call, a blank and the time. Eight characters
      // of latitude, one separator and nine of longitude make the 18 compared.
      EXPECT_EQ(lines[0].substr(18, 18), "3944.00N/10459.00W");
    }
    if (c.written && c.keys == "cm") {
      // The last ",-1," must begin eight characters before the end: four for itself and four for
      // the final item. That makes the -1 the last item but one, which is MetricOn, and not a -1
      // earlier on the line.
      EXPECT_EQ(lines[24].rfind(",-1,") + 8, lines[24].size()) << "MetricOn: " << lines[24];
    }
  }
}

TEST(QuitSavesTheConfiguration, AFailedWriteLeavesTheStationRunning) {
  Station st;
  StartOptions options;
  // The fault below is counted in writes, so a street file written in between would move it to the
  // wrong one.
  options.sets = {{"StreetOutputOn", "0"}};  // no street files written meanwhile
  st.Start("", options);
  // A switch is changed first, since a quit with nothing changed would not write the configuration
  // and the fault would have nothing to strike.
  st.Type("cm");
  st.RunFor(5);
  const std::string before = FileText("\\CFIG821.KEL");
  // The backup's write goes through, the configuration's finds the disk full.
  platform::InjectWriteFault(platform::WriteStep::Data, 2);
  st.Type("qx");
  st.RunFor(10);
  platform::ClearWriteFaults();
  EXPECT_FALSE(G.files.QuitRequested);
  EXPECT_EQ(FileText("\\CFIG821.KEL"), before);
  EXPECT_NE(st.Row(25).find("Config NOT saved"), std::string::npos) << st.Row(25);
  // The change was not lost with the failed write: the station still knows it has something to
  // save, and the second quit writes it and ends.
  st.Type("qx");
  st.RunFor(10);
  EXPECT_TRUE(G.files.QuitRequested);
  EXPECT_NE(FileText("\\CFIG821.KEL"), before);
}

// ---- The map and the own position --------------------------------------------------------------

// Without a saved view the map shows the own position: when the operator enters it, at End, and
// at the next start; a view the operator saved stays the home view.
TEST(HomeView, TheOwnPositionWhenNoViewWasSaved) {
  std::string file;
  {
    Station st;
    st.Start();
    EXPECT_EQ(G.set.ViewRange, 2048) << "no own position yet: the map list's default view";
    for (char c : std::string(EnterPosition)) st.Key(std::string(1, c));
    st.RunFor(5);
    // 3944.00N is 39 + 44/60 = 39.7333 and 10459.00W is 104 + 59/60 = 104.9833, west being
    // positive.
    EXPECT_NEAR(G.set.CenterLat, 39.7333f, 1e-3);
    EXPECT_NEAR(G.set.CenterLon, 104.9833f, 1e-3);
    EXPECT_EQ(G.set.ViewRange, OwnPositionRange);
    EXPECT_NEAR(G.view.CursorLat, 39.7333f, 1e-3) << "the map was drawn there";
    st.Key(platform::ExtKey(platform::scan::PgUp));
    st.Key("8");
    st.Key(platform::ExtKey(platform::scan::Home));
    st.RunFor(2);
    // End could seem to work if the keys before it had not changed the view, so the test stops
    // here when the range is still the home one.
    ASSERT_NE(G.set.ViewRange, OwnPositionRange);
    st.Key(platform::ExtKey(platform::scan::End));
    st.RunFor(2);
    EXPECT_NEAR(G.set.CenterLat, 39.7333f, 1e-3) << "End goes home to the own position";
    EXPECT_EQ(G.set.ViewRange, OwnPositionRange);
    st.Type("qx");
    st.RunFor(10);
    file = FileText("\\CFIG821.KEL");
  }
  // The position must come from the configuration alone, so the start is tried with the reload of
  // a backup allowed and with /N, which turns it off.
  for (const char* reload : {"", "/N"}) {
    SCOPED_TRACE(reload);
    Station st;
    st.WriteFile("\\CFIG821.KEL", file);
    st.Start(reload);
    EXPECT_NEAR(G.set.CenterLat, 39.7333f, 1e-3) << "the next start opens on the own position";
    EXPECT_NEAR(G.set.CenterLon, 104.9833f, 1e-3);
  }
  // A saved view is the home view, whatever the own position.
  Station st;
  std::vector<std::string> lines = SplitLines(file);
  // Only the view on the seventh line is replaced; the own position on the first stays. That puts
  // the two against each other, and the saved view must win both at the start and after PgUp and
  // End.
  lines[6] = "45,93,16";
  std::string saved;
  for (const std::string& l : lines) saved += l + "\r\n";
  st.WriteFile("\\CFIG821.KEL", saved);
  st.Start("/N");
  EXPECT_EQ(G.set.CenterLat, 45);
  st.Key(platform::ExtKey(platform::scan::PgUp));
  st.Key(platform::ExtKey(platform::scan::End));
  st.RunFor(2);
  EXPECT_EQ(G.set.CenterLat, 45);
  EXPECT_EQ(G.set.ViewRange, 16);
}

}  // namespace
}  // namespace kelm
