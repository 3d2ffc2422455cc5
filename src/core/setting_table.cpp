// The table of settings (see setting_table.h).
#include "core/setting_table.h"

#include <algorithm>
#include <cmath>

#include "text/text.h"

namespace kelm {

namespace {

// Both types a number setting can have hold this value exactly: a float stores 1e9 without
// rounding, and an int reaches 2147483647, so even two such periods added together (2e9) still
// fit. FadeMinutes uses the same limit, counted in minutes.
constexpr double LongestPeriod = 1e9;  // longest period a timer setting holds, seconds (an int holds it)
// Both limits are powers of two (1/32 and 2 to the 13th), so a float holds them exactly and a
// range clamped to one of them passes the same test again. They lie 18 halvings apart.
constexpr double MinRange = 0.03125, MaxRange = 8192;  // the map's zoom limits

// Bounds: a range whose values outside are clamped on load; one the menus refuse values outside
// of (kept at the default on load), with or without its ends; a range with a value meaning "off".
SettingBounds Range(double min, double max) {
  // The values stand in the order min, max, open, offValue, refuseOnLoad. With refuseOnLoad false,
  // KeepSettingsInBounds moves an outside value to the nearer end: with Range(-1, 255), 300
  // becomes 255 and -7 becomes -1.
  return {min, max, false, std::nullopt, false};
}
// The ends themselves are allowed, but an outside value is not moved to them: with Refused(1,
// 1440), 1440 stays while 2000 gives way to the setting's default.
SettingBounds Refused(double min, double max) {
  return {min, max, false, std::nullopt, true};
}
// An open range has to go with refuseOnLoad. Clamping would put the value on an end, which
// WithinBounds refuses for an open range, so 12 under OpenRefused(-12, 12) could not be mended
// that way and becomes the default instead.
SettingBounds OpenRefused(double min, double max) {
  return {min, max, true, std::nullopt, true};
}
// The off value may lie outside the range and is accepted before the range is looked at. With
// RangeOrOff(4, 62, 0), 0 stays 0, but 3 is raised to 4 and 70 lowered to 62; a value near the off
// value is not drawn to it.
SettingBounds RangeOrOff(double min, double max, double off) {
  return {min, max, false, off, false};
}

// The feed settings' forms. None of them may hold a control character: they go out in the login
// line, which one would cut or extend.
bool HasControl(std::string_view v) {
  // The cast matters where char is signed: a byte of 128 or more, as in UTF-8 text, would be
  // negative there and count as below 32. With it, such bytes pass, and just 0 to 31 and 127 (DEL)
  // are found.
  for (char c : v)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  return false;
}
// Like the other check functions, it returns an empty string when the value is accepted and
// otherwise the message that tells the user the form wanted. An empty value is accepted at once,
// since it stands for no feed and would fail the tests for a port.
std::string CheckFeedServer(std::string_view v) {
  if (v.empty()) return "";
  // The last colon divides host from port, so a host part may itself contain colons. Without a
  // colon the port stays empty, which makes digits false and the value refused.
  const size_t colon = v.rfind(':');
  const std::string_view port = colon == std::string_view::npos ? std::string_view() : v.substr(colon + 1);
  // The digits are tested before the text is turned into a number, so signs, decimal points,
  // exponents and trailing letters cannot slip through the conversion. Five characters are enough
  // for 65535; leading zeros count towards them, so 00080 passes and 000080 does not.
  const bool digits =
      !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos;
  // The 0 used for a port that is not all digits is just a filler: !digits refuses the value below
  // in any case. Five digits can still be too large, as 70000 is, hence the range test there.
  const double n = digits ? text::Val(port) : 0;
  // HasControl does not count the space (32), so it is looked for separately; tabs and line ends
  // are already caught as control characters. A colon at position 0 means that the host is empty,
  // as in ":80".
  if (HasControl(v) || v.find(' ') != std::string_view::npos || colon == 0 || !digits || n < 1 || n > 65535)
    return "FeedServer must be HOST:PORT (a port from 1 to 65535), or empty for no feed";
  return "";
}
// The value -1 has to be let through by name, because the digit test below would refuse its minus
// sign; other negative numbers are refused there. The message gives the form wanted and does not
// repeat the value, which the table marks as secret.
std::string CheckFeedPasscode(std::string_view v) {
  if (v.empty() || v == "-1") return "";
  if (v.size() > 5 || v.find_first_not_of("0123456789") != std::string_view::npos)
    return "FeedPasscode must be the number obtained for the call (up to 5 digits), or -1 for receive-only";
  return "";
}
// The length is counted in bytes, not in characters on the screen: 200 bytes pass and 201 do not,
// and a UTF-8 letter can take several. The filter's own syntax is not examined, and an empty
// filter is accepted.
std::string CheckFeedFilter(std::string_view v) {
  if (HasControl(v) || v.size() > 200) return "FeedFilter must be one line of text of at most 200 characters";
  return "";
}
// The gateway's radio path: up to 8 digipeater calls (1 to 6 capital letters and digits, an SSID
// from 0 to 15 after "-") separated by commas; empty sends direct. It goes into the TNC's path
// command, so nothing else may stand in it.
std::string CheckGateRadioPath(std::string_view v) {
  // One message serves for each way a path can be wrong, so the first bad call ends the check
  // without saying which one it was.
  const char* why = "GateRadioPath must be up to 8 digipeater calls separated by commas (WIDE1-1), or empty";
  if (v.empty()) return "";
  int calls = 0;
  // The test is <= and not <, so that a comma at the end still leads to one more, empty call,
  // which is then refused. For "WIDE1-1," (8 characters) start becomes 8 after the first call, the
  // loop runs again and finds an empty base. After a last call without a comma, start is v.size()
  // + 1 and the loop ends.
  for (size_t start = 0; start <= v.size(); ++calls) {
    // When no comma is left, find gives npos, and the minimum turns that into the end of the text.
    // In "WIDE1-1,WIDE2-2" (15 characters) the first comma is at 7, so the next call starts at 8;
    // the second search gives 15, and start = 16 ends the loop.
    const size_t comma = std::min(v.find(',', start), v.size());
    const std::string_view call = v.substr(start, comma - start);
    // The first dash splits the call; a second one stays in the SSID part and is refused there as
    // not being a digit. Without a dash, substr(0, npos) takes the whole call as the base.
    const size_t dash = call.find('-');
    const std::string_view base = call.substr(0, dash);
    // A call without a dash is treated as SSID 0, so that it passes the same test as the others. A
    // dash with nothing after it gives an empty SSID and is refused, so "WIDE1" is accepted and
    // "WIDE1-" is not.
    const std::string_view ssid =
        dash == std::string_view::npos ? std::string_view("0") : call.substr(dash + 1);
    // Lower-case letters and spaces are refused, not converted or trimmed, so "WIDE1-1, WIDE2-2"
    // fails on the space before its second call.
    const bool baseOk =
        !base.empty() && base.size() <= 6 &&
        base.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string_view::npos;
    // The tests run from left to right, so text::Val sees one or two digits and nothing else. The
    // length limit alone would let 16 to 99 through, which the last test refuses.
    const bool ssidOk = !ssid.empty() && ssid.size() <= 2 &&
                        ssid.find_first_not_of("0123456789") == std::string_view::npos &&
                        text::Val(ssid) <= 15;
    // calls holds the number of calls already accepted, since it is raised after each round: it is
    // 7 at the eighth call, which may pass, and 8 at the ninth, which is refused.
    if (!baseOk || !ssidOk || calls >= 8) return why;
    start = comma + 1;
  }
  return "";
}

// Where a setting stands in the file: item `item` of field line `line`, a line of its own, or a
// "Name=value" line after the fixed ones.
constexpr FilePlace InLine(int line, int item) {
  return {FileForm::Field, line, item};
}
constexpr FilePlace WholeLine(int line) {
  // The item number has no use here, as the one setting takes the entire line; this suits texts
  // such as digipeater paths and group lists.
  return {FileForm::Plain, line, 0};
}
constexpr FilePlace Named{FileForm::Named};

// A row's name and field: FIELD(X) is the field Settings::X under the name "X", ELEM(X, i) the
// element i of the array field X under the name "X[i]".
#define FIELD(field) .name = #field, .ref = +[](Settings& s, int) -> SettingRef { return &s.field; }
// The array's name is pasted onto Elem, so ELEM(ComDevices, 2) gives the name "ComDevices[2]", the
// function ElemComDevices and index 2. Another array needs an Elem function of its own below, or
// its rows do not compile. The index goes into the row because a plain function pointer cannot
// carry it.
#define ELEM(array, i) .name = #array "[" #i "]", .ref = Elem##array, .index = i
// These functions do not check i, so the index in a table row must lie inside the array. The rows
// use 0 to 3 here, for COM1: to COM4:.
SettingRef ElemComDevices(Settings& s, int i) {
  return &s.ComDevices[size_t(i)];
}
// The rows use slots 1 to 12, so the array needs at least 13 elements; element 0 has no row.
SettingRef ElemDigiPathSlots(Settings& s, int i) {
  return &s.DigiPathSlots[size_t(i)];
}
// The AltPaths rows are written out in full, without ELEM, because their names go on after the
// bracket ("AltPaths[0].name") and one element supplies two settings.
SettingRef ElemAltPathName(Settings& s, int i) {
  return &s.AltPaths[size_t(i)].name;
}
SettingRef ElemAltPathPercent(Settings& s, int i) {
  return &s.AltPaths[size_t(i)].percent;
}
// The rows for the saved map views use their key numbers 3, 5, 7 and 9 directly as indexes into
// the latitude, longitude and range arrays, so each of these arrays needs at least 10 elements.
SettingRef ElemMapPresetLat(Settings& s, int i) {
  return &s.MapPresetLat[size_t(i)];
}
SettingRef ElemMapPresetLon(Settings& s, int i) {
  return &s.MapPresetLon[size_t(i)];
}
SettingRef ElemMapPresetRange(Settings& s, int i) {
  return &s.MapPresetRange[size_t(i)];
}

// To add a setting, give it a row here: the lookup by name, the bounds tests and
// KeepSettingsInBounds all work from this list and know nothing of a field without one. A row with
// no .bounds accepts every finite number, and .check belongs to settings whose text must have a
// certain form. MaskedValue is applied to rows with .secret set, which is the feed passcode alone.
std::vector<SettingDef> MakeTable() {
  return {
      {FIELD(MyCall),
       .description = "the station's call sign (with SSID), as it transmits and is known",
       .keptElsewhere = "saved in line 1, columns 1 to 9 (the own station's line)"},
      {FIELD(TncPortName), .file = InLine(4, 0),
       .description = "the TNC port: COM1:..COM4:, a device, tcp:, kiss:, kiss-tcp:, agw: or NONE"},
      {FIELD(TncDeviceKind), .file = InLine(4, 1),
       .description = "the kind of device on the TNC port; only TNC is read as packets"},
      {FIELD(TncPortOn), .file = InLine(6, 0), .description = "a TNC port is configured"},
      {FIELD(TncBaud), .file = InLine(6, 1), .description = "the TNC port's speed, bits per second"},
      {FIELD(ColourOn), .file = Named,
       .description = "the screen is drawn in colour where the terminal has it"},
      {FIELD(KissTxDelay), .file = Named, .bounds = Range(-1, 255),
       .description = "a KISS TNC's TXDELAY in 10 ms steps (-1: the TNC's own)"},
      {FIELD(KissPersist), .file = Named, .bounds = Range(-1, 255),
       .description = "a KISS TNC's PERSIST (-1: the TNC's own)"},
      {FIELD(KissSlotTime), .file = Named, .bounds = Range(-1, 255),
       .description = "a KISS TNC's SLOTTIME in 10 ms steps (-1: the TNC's own)"},
      {FIELD(FeedServer), .file = Named, .check = CheckFeedServer,
       .description = "the network feed's line server, HOST:PORT (empty: no feed)"},
      {FIELD(FeedPasscode), .file = Named, .check = CheckFeedPasscode, .secret = true,
       .description = "the feed passcode of the call (empty or -1: receive-only)"},
      {FIELD(FeedFilter), .file = Named, .check = CheckFeedFilter,
       .description = "the filter sent with the feed login (r/LAT/LON/KM: a range)"},
      {FIELD(FeedSendOn), .file = Named,
       .description = "the own packets go to the feed too, after a verified login"},
      {FIELD(GateToFeedOn), .file = Named,
       .description = "gateway: packets heard on the radio go up to the feed (verified login)"},
      {FIELD(GateToRadioOn), .file = Named,
       .description = "gateway: messages from the feed to stations heard directly go out on the radio"},
      {FIELD(GateHeardMinutes), .file = Named, .bounds = Refused(1, 1440),
       .description = "gateway: a station heard directly this recently is in radio range, minutes"},
      {FIELD(GateRadioPath), .file = Named, .check = CheckGateRadioPath,
       .description = "gateway: the digipeaters of packets gated to the radio (empty: none)"},
      {FIELD(GateRadioPerMinute), .file = Named, .bounds = Refused(1, 60),
       .description = "gateway: the most packets gated to the radio in any minute"},
      {FIELD(GateRadioPerFiveMinutes), .file = Named, .bounds = Refused(1, 300),
       .description = "gateway: the most packets gated to the radio in any five minutes"},
      {FIELD(TncType), .file = InLine(5, 0), .bounds = Range(-1, 9),
       .description = "the kind of TNC: 0 other, -1 AEA, 3 Kantronics, 4 TH-D7, 8 PacComm, 9 Dual-Pico"},
      {FIELD(DualBandTnc), .file = InLine(5, 1), .bounds = Range(0, 2),
       .description = "a dual-band TNC: 0 none, 1 dual-band KAM, 2 AEA PK-900 or 2232"},
      {FIELD(HfMode), .file = InLine(10, 0),
       .description = "the station works on HF (slower rates, HF alias and paths)"},
      {FIELD(HfAlias), .file = InLine(6, 2), .description = "the own digipeater alias on HF"},
      {FIELD(VhfAlias), .file = InLine(26, 0), .description = "the own digipeater alias on VHF"},
      {FIELD(TwoPortMode), .file = InLine(30, 4),
       .description = "every packet also goes out on a dual-band TNC's second radio port"},
      {FIELD(AuxPortName), .file = InLine(11, 1),
       .description = "the aux port (GPS, weather station, DF unit): as TncPortName, or gpsd:"},
      {FIELD(AuxBaud), .file = InLine(12, 2), .description = "the aux port's speed, bits per second"},
      {FIELD(TimeZone), .file = InLine(20, 0), .bounds = OpenRefused(-12, 12),
       .description = "hours to add to UTC for local time"},
      {FIELD(ClockIsZulu), .file = InLine(20, 1), .description = "the computer's clock runs on UTC"},
      {ELEM(ComDevices, 0), .description = "the device of COM1:"},
      {ELEM(ComDevices, 1), .description = "the device of COM2:"},
      {ELEM(ComDevices, 2), .description = "the device of COM3:"},
      {ELEM(ComDevices, 3), .description = "the device of COM4:"},
      {FIELD(GpsOn), .file = InLine(11, 0),
       .description = "a GPS (or LORAN) on the aux port gives the own position"},
      {FIELD(GpsPortMode), .file = InLine(12, 0), .bounds = Range(-1, 99),
       .description = "-1: the GPS shares the TNC port; 99: the My$ mode; 0 normal"},
      {FIELD(HspMode), .file = InLine(12, 1), .bounds = Range(-2, 0),
       .description = "a GPS sharing the TNC port: -1 HSP (DTR switch), -2 ESP (Ctrl-E switch), 0 off"},
      {FIELD(NmeaSentences), .file = InLine(31, 0), .bounds = Range(-7, 7),
       .description = "the GPS sentences taken: 0 GGA and RMC, 7 GGA only, -7 RMC only"},
      {FIELD(AuxOff), .description = "input from the aux port is switched off"},
      {FIELD(DgpsOn), .file = InLine(18, 0), .description = "the DGPS mode"},
      {FIELD(OutGgaOn), .file = InLine(15, 1),
       .description = "the aux port carries the own position as NMEA sentences instead of input"},
      {FIELD(OutNewGga), .file = InLine(30, 1),
       .description = "with OutGgaOn, also sentences for newly heard stations"},
      {FIELD(StreetOutputOn), .file = InLine(15, 0),
       .description = "the street-map position files are written"},
      {FIELD(WxStationKind), .file = InLine(13, 0), .bounds = Range(-5, 0),
       .description = "the weather station: 0 none, -1 Ultimeter or U-II, -4 Davis, -5 Davis with barometer"},
      {FIELD(RainGaugeUnits), .file = InLine(13, 1), .bounds = Range(0, 127),
       .description = "the rain gauge's counts: 100, 10, 127 (0.2 mm) or 0"},
      {FIELD(WxLogOn), .file = InLine(13, 2), .description = "the weather log is written"},
      {FIELD(DfUnitKind), .file = InLine(14, 0), .bounds = Range(-1, 99),
       .description = "the DF unit: 0 none, -1 generic, 99 Doppler Systems, 98 DFjr"},
      {FIELD(DfspMode), .file = InLine(14, 1), .bounds = Range(0, 66),
       .description = "DF signals on the TNC port: 55 DFSP (DSR line), 66 dfJr, 0 off"},
      {FIELD(MagVar), .file = InLine(24, 1), .bounds = Range(-180, 180),
       .description = "the magnetic variation in whole degrees, west negative"},
      {FIELD(AuxRefreshSecs), .file = InLine(17, 0), .bounds = Range(0, LongestPeriod),
       .description = "seconds between two readings of the aux device"},
      {FIELD(AuxTransmitSecs), .file = InLine(17, 1), .bounds = Range(0, LongestPeriod),
       .description = "seconds between two transmissions of the aux device's report"},
      {FIELD(GroundLevelFt), .file = InLine(24, 2), .bounds = Range(-2000, 30000),
       .description = "the average ground level above sea level, feet"},
      {FIELD(CenterLat), .file = InLine(7, 0), .bounds = Range(-90, 90),
       .description = "the map view's centre, latitude (north positive)"},
      {FIELD(CenterLon), .file = InLine(7, 1), .bounds = Range(-180, 180),
       .description = "the map view's centre, longitude (west positive)"},
      {FIELD(ViewRange), .file = InLine(7, 2), .bounds = Range(MinRange, MaxRange),
       .description = "the map view's range, miles"},
      {FIELD(MapListExt), .file = {FileForm::MapList, 3},
       .description = "the extension of the map list file MAPLISTS/MAPLIST.EXT"},
      {FIELD(MapOffsetX), .file = InLine(29, 1), .bounds = Refused(-2000, 2000),
       .description = "the map overlay's offset east, yards"},
      {FIELD(MapOffsetY), .file = InLine(29, 0), .bounds = Refused(-2000, 2000),
       .description = "the map overlay's offset north, yards"},
      {FIELD(MapForeColor), .file = InLine(36, 2), .bounds = Range(0, 15),
       .description = "the map's foreground colour number"},
      {FIELD(MapBackColor), .file = InLine(36, 3), .bounds = Range(0, 15),
       .description = "the map's background colour number"},
      {ELEM(MapPresetLat, 3), .file = InLine(55, 0), .bounds = Range(-90, 90), .byName = false,
       .description = "latitude of the map view saved under key 3"},
      {ELEM(MapPresetLat, 5), .file = InLine(56, 0), .bounds = Range(-90, 90), .byName = false,
       .description = "latitude of the map view saved under key 5"},
      {ELEM(MapPresetLat, 7), .file = InLine(57, 0), .bounds = Range(-90, 90), .byName = false,
       .description = "latitude of the map view saved under key 7"},
      {ELEM(MapPresetLat, 9), .file = InLine(58, 0), .bounds = Range(-90, 90), .byName = false,
       .description = "latitude of the map view saved under key 9"},
      {ELEM(MapPresetLon, 3), .file = InLine(55, 1), .bounds = Range(-180, 180), .byName = false,
       .description = "longitude of the map view saved under key 3"},
      {ELEM(MapPresetLon, 5), .file = InLine(56, 1), .bounds = Range(-180, 180), .byName = false,
       .description = "longitude of the map view saved under key 5"},
      {ELEM(MapPresetLon, 7), .file = InLine(57, 1), .bounds = Range(-180, 180), .byName = false,
       .description = "longitude of the map view saved under key 7"},
      {ELEM(MapPresetLon, 9), .file = InLine(58, 1), .bounds = Range(-180, 180), .byName = false,
       .description = "longitude of the map view saved under key 9"},
      {ELEM(MapPresetRange, 3), .file = InLine(55, 2), .bounds = Range(0, MaxRange), .byName = false,
       .description = "range of the map view saved under key 3"},
      {ELEM(MapPresetRange, 5), .file = InLine(56, 2), .bounds = Range(0, MaxRange), .byName = false,
       .description = "range of the map view saved under key 5"},
      {ELEM(MapPresetRange, 7), .file = InLine(57, 2), .bounds = Range(0, MaxRange), .byName = false,
       .description = "range of the map view saved under key 7"},
      {ELEM(MapPresetRange, 9), .file = InLine(58, 2), .bounds = Range(0, MaxRange), .byName = false,
       .description = "range of the map view saved under key 9"},
      {FIELD(CapGridMode), .file = InLine(36, 0), .bounds = Range(0, 2),
       .description = "the civil-air-patrol grid: 0 automatic, 1 on, 2 off"},
      {FIELD(LabelColor), .file = InLine(36, 1), .bounds = Range(0, 15),
       .description = "the colour of the map's place names (0: none shown)"},
      {FIELD(HeadingsOn), .description = "the map draws station headings"},
      {FIELD(RoadsOn), .description = "the map draws roads"},
      {FIELD(WaterOn), .description = "the map draws coastlines, lakes and rivers"},
      {FIELD(BordersOn), .description = "the map draws borders"},
      {FIELD(OtherFeaturesOn), .description = "the map draws railroads and other lines"},
      {FIELD(LabelFormat), .file = InLine(27, 2),
       .description = "what is written beside a station's symbol (the CALLSIGN FORMATS menu)"},
      {FIELD(ScreenLines), .file = InLine(26, 1), .bounds = Range(25, 43),
       .description = "rows of the larger screen layout: 25 or 43"},
      {FIELD(RedrawOn), .file = InLine(27, 1), .description = "the map is redrawn every RedrawSecs"},
      {FIELD(RedrawSecs), .file = InLine(24, 0), .bounds = Range(0, LongestPeriod),
       .description = "seconds between two periodic map redraws"},
      {FIELD(ScreenSaverOn), .file = InLine(21, 1),
       .description = "the screen is cleared after 300 s without a key"},
      {FIELD(BeepsOff), .file = InLine(21, 0), .description = "every audible alert is silent"},
      {FIELD(LockOn), .file = InLine(27, 0), .description = "the keyboard lock: some commands are refused"},
      {FIELD(GameOn), .description = "the game mode"},
      {FIELD(FreqOn), .file = InLine(23, 0), .description = "the frequency display"},
      {FIELD(JustWxAlways), .file = InLine(27, 3), .description = "the map shows only weather stations"},
      {FIELD(NoCountys), .description = "weather display option: no county names"},
      {FIELD(MetricOn), .file = InLine(25, 4), .description = "weather in metric units"},
      {FIELD(TransmitOn), .description = "the station transmits its own packets"},
      {FIELD(MaxBeaconSecs), .file = {FileForm::Beacon, 8}, .bounds = Range(0, LongestPeriod),
       .description = "the longest time between two own packets, seconds"},
      {FIELD(SpeedBeaconOn), .file = Named,
       .description =
           "the own position is sent by speed and turns (with a GPS) instead of the decaying schedule"},
      {FIELD(SpeedBeaconLowMph), .file = Named, .bounds = Range(1, 100),
       .description = "speed beaconing: at or below this speed, mph, the slow period"},
      {FIELD(SpeedBeaconSlowSecs), .file = Named, .bounds = Range(60, 7200),
       .description = "speed beaconing: seconds between positions at low speed"},
      {FIELD(SpeedBeaconHighMph), .file = Named, .bounds = Range(2, 200),
       .description = "speed beaconing: at or above this speed, mph, the fast period"},
      {FIELD(SpeedBeaconFastSecs), .file = Named, .bounds = Range(10, 1800),
       .description = "speed beaconing: seconds between positions at high speed"},
      {FIELD(TurnMinDegrees), .file = Named, .bounds = Range(5, 180),
       .description = "speed beaconing: the smallest turn, degrees, that sends a position"},
      {FIELD(TurnSlope), .file = Named, .bounds = Range(0, 1000),
       .description = "speed beaconing: degrees times mph added to the smallest turn at low speed"},
      {FIELD(TurnMinSecs), .file = Named, .bounds = Range(5, 600),
       .description = "speed beaconing: the fewest seconds between two positions sent on turns"},
      {FIELD(UnprotoPath), .file = WholeLine(9),
       .description = "the digipeater path the own packets go out with (\" VIA ...\")"},
      {FIELD(SavedUnprotoPath), .description = "the path kept while a named path is in use"},
      {ELEM(DigiPathSlots, 1), .file = WholeLine(39),
       .description = "named digipeater path 1: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 2), .file = WholeLine(40),
       .description = "named digipeater path 2: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 3), .file = WholeLine(41),
       .description = "named digipeater path 3: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 4), .file = WholeLine(42),
       .description = "named digipeater path 4: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 5), .file = WholeLine(43),
       .description = "named digipeater path 5: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 6), .file = WholeLine(44),
       .description = "named digipeater path 6: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 7), .file = WholeLine(45),
       .description = "named digipeater path 7: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 8), .file = WholeLine(46),
       .description = "named digipeater path 8: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 9), .file = WholeLine(47),
       .description = "named digipeater path 9: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 10), .file = WholeLine(48),
       .description = "named digipeater path 10: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 11), .file = WholeLine(49),
       .description = "named digipeater path 11: two-letter name, VIA, digipeaters (* empty)"},
      {ELEM(DigiPathSlots, 12), .file = WholeLine(50),
       .description = "named digipeater path 12: two-letter name, VIA, digipeaters (* empty)"},
      {.name = "AltPaths[0].name",
       .ref = ElemAltPathName,
       .index = 0,
       .file = InLine(51, 0),
       .description = "alternate path 0: the name of a named path"},
      {.name = "AltPaths[0].percent",
       .ref = ElemAltPathPercent,
       .index = 0,
       .file = InLine(51, 1),
       .bounds = Range(0, 100),
       .description = "alternate path 0: the share of packets sent by it, percent"},
      {.name = "AltPaths[1].name",
       .ref = ElemAltPathName,
       .index = 1,
       .file = InLine(52, 0),
       .description = "alternate path 1: the name of a named path"},
      {.name = "AltPaths[1].percent",
       .ref = ElemAltPathPercent,
       .index = 1,
       .file = InLine(52, 1),
       .bounds = Range(0, 100),
       .description = "alternate path 1: the share of packets sent by it, percent"},
      {.name = "AltPaths[2].name",
       .ref = ElemAltPathName,
       .index = 2,
       .file = InLine(53, 0),
       .description = "alternate path 2: the name of a named path"},
      {.name = "AltPaths[2].percent",
       .ref = ElemAltPathPercent,
       .index = 2,
       .file = InLine(53, 1),
       .bounds = Range(0, 100),
       .description = "alternate path 2: the share of packets sent by it, percent"},
      {.name = "AltPaths[3].name",
       .ref = ElemAltPathName,
       .index = 3,
       .file = InLine(54, 0),
       .description = "alternate path 3: the name of a named path"},
      {.name = "AltPaths[3].percent",
       .ref = ElemAltPathPercent,
       .index = 3,
       .file = InLine(54, 1),
       .bounds = Range(0, 100),
       .description = "alternate path 3: the share of packets sent by it, percent"},
      {FIELD(PathLengthLimit), .file = InLine(35, 2), .bounds = RangeOrOff(4, 62, 0),
       .description = "the longest digipeater path accepted, characters (0: no limit)"},
      {FIELD(FadeMinutes), .bounds = Range(0, LongestPeriod),
       .description = "minutes after which a station's symbol fades"},
      {FIELD(PosFilterOn), .description = "the position filter: only reports that moved become track points"},
      {FIELD(HfGateFilterOn), .file = InLine(30, 5), .description = "packets from HF gateways are dropped"},
      {FIELD(JunkFilterOn), .file = InLine(30, 3),
       .description = "packets the station cannot use are dropped"},
      {FIELD(OtherFilterOn), .file = InLine(20, 2),
       .description = "packets to other destinations (other programs' beacons) show on the View page only"},
      {FIELD(UplinksOn), .description = "the own objects are transmitted"},
      {FIELD(DeadReckoningOn), .file = InLine(30, 2),
       .description = "moving stations are drawn where their course and speed take them"},
      {FIELD(LogOn), .file = InLine(22, 2),
       .description = "logging: the track history and the beacon log are written"},
      {FIELD(DailySaveOn), .description = "a backup BAKS/MNyymmdd is written after midnight"},
      {FIELD(SpecialMode), .file = InLine(35, 0),
       .description = "the special mode: the destination becomes SPCL"},
      {FIELD(AltNetTo), .file = InLine(26, 2),
       .description = "an alternate destination address (empty: the normal one)"},
      {FIELD(LanMode), .file = InLine(28, 0), .bounds = Range(-1, 1),
       .description = "1 LAN master, -1 ZipLan (lines prefixed with the own call), 0 off"},
      {FIELD(CompressedOn), .file = InLine(23, 1),
       .description = "the own position goes out in the compressed format"},
      {FIELD(GridFormatOn), .description = "the own position goes out as a grid square"},
      {FIELD(SpaceOn), .file = InLine(16, 1), .description = "the space-station format"},
      {FIELD(AutoSpaceOn), .file = InLine(16, 0),
       .description = "the space format switches itself on and off"},
      {FIELD(MscatterOn), .description = "the meteor-scatter mode"},
      {FIELD(MscatterDutyPct), .bounds = Range(0, 100),
       .description = "the meteor-scatter duty cycle, percent"},
      {FIELD(MscatterSector), .bounds = Range(1, 4), .description = "the meteor-scatter sector, 1 to 4"},
      {FIELD(CwSpeedWpm), .file = InLine(22, 1), .bounds = Range(1, 100),
       .description = "the speed of the Morse alerts, words a minute"},
      {FIELD(CwReadOn), .description = "new traffic is read out in Morse"},
      {FIELD(PrinterLogMask), .file = InLine(31, 1), .bounds = Range(0, 127),
       .description = "what is printed as it arrives: bits 1 bulletins, 2 messages, 4 objects, 8 status, 16 "
                      "traffic, 32 weather, 64 positions"},
      {FIELD(NetworkMode), .file = InLine(30, 0),
       .description = "sharing the backup: M master saves it, S slave reloads it"},
      {FIELD(NetworkPath), .file = InLine(28, 2),
       .description = "the shared directory of the backup sharing"},
      {FIELD(NetworkPeriod), .file = InLine(28, 1), .bounds = Range(0, LongestPeriod),
       .description = "seconds between two saves or reloads of the shared backup"},
      {FIELD(MsgGroups), .file = WholeLine(34), .description = "the message groups accepted"},
      {FIELD(ReplyAckOn), .file = Named,
       .description = "own messages in the reply form {MM}AA, acknowledging the addressee's last message"},
      {FIELD(BlnGroups), .file = WholeLine(33), .description = "the bulletin groups accepted (empty: all)"},
      {FIELD(OwnerText), .file = WholeLine(32),
       .description = "the owner's name and address fields, separated by \\ (radiograms)"},
      {FIELD(QueryText), .description = "the general query"},
      {FIELD(HighTempLimit), .file = InLine(25, 0),
       .description = "weather alarm: temperatures above this, degrees F"},
      {FIELD(LowTempLimit), .file = InLine(25, 1),
       .description = "weather alarm: temperatures below this, degrees F"},
      {FIELD(RainLimitTenths), .file = InLine(25, 2),
       .description = "weather alarm: rain above this, tenths of an inch"},
      {FIELD(WindLimit), .file = InLine(25, 3),
       .description = "weather alarm: wind above this, miles an hour"},
      {FIELD(WxAlarmRangeMiles), .file = InLine(25, 5), .bounds = Range(0, 25000),
       .description = "weather alarms for stations within this range of the map centre, miles"},
      {FIELD(StreetArrowsOn), .description = "the street-map files carry heading arrows"},
      {FIELD(StreetColorOn), .description = "the street-map files carry colours"},
      {FIELD(StreetSpeedOn), .description = "the street-map files carry speeds"},
      {FIELD(StreetTextOn), .description = "the street-map files carry texts"},
      {FIELD(StreetMobilesOn), .file = InLine(36, 6),
       .description = "the street-map files hold only moving stations"},
      {FIELD(NetworkedStations), .file = InLine(19, 0),
       .description = "the number of networked PCs the street-map files are written for"},
      {FIELD(RemoteSwitchKey), .description = "the key a remote switch command sends"},
      {FIELD(PrinterTarget), .description = "where the printer output goes (a device or a file)"},
      {FIELD(ConfigReserved18), .file = InLine(18, 1), .byName = false,
       .description = "a reserved number of line 18, written back as read"},
      {FIELD(ConfigReserved22), .file = InLine(22, 0), .byName = false,
       .description = "a reserved number of line 22, written back as read"},
  };
}
#undef FIELD
#undef ELEM

// The number a setting holds, when it holds one.
std::optional<double> NumberOf(const SettingRef& ref) {
  // get_if gives a null pointer unless the reference holds exactly that type, so settings that are
  // not float or int fall through to nullopt and callers skip them. Both conversions to double are
  // exact, so the bounds are compared with the very value stored.
  if (auto* f = std::get_if<float*>(&ref)) return double(**f);
  if (auto* i = std::get_if<int*>(&ref)) return double(**i);
  return std::nullopt;
}

// The value must be finite and, for an int setting, within the range of int, since lround has no
// useful result for NaN or for numbers too large. KeepSettingsInBounds sees to this by passing a
// default or a clamped value. A reference to another type is left untouched.
void SetNumber(const SettingRef& ref, double v) {
  if (auto* f = std::get_if<float*>(&ref)) **f = float(v);
  // Rounding goes to the nearest whole number, with halves away from zero (2.5 gives 3, -2.5 gives
  // -3), where a plain cast would cut the fraction off.
  if (auto* i = std::get_if<int*>(&ref)) **i = int(std::lround(v));
}

}  // namespace

// The result points into s, so writing through it changes that object, and it must not be used
// after s is gone. The same row can be applied to different Settings objects, which is how
// KeepSettingsInBounds reads a default beside the current value.
SettingRef SettingDef::Ref(Settings& s) const {
  return ref(s, index);
}

const std::vector<SettingDef>& SettingTable() {
  // The table is built at the first call and kept until the program ends, so it is ready even when
  // another file's static initializer asks for it, and two threads calling at once still build it
  // only once. Because it is const and does not change afterwards, pointers to its rows, such as
  // those from FindSetting, stay valid.
  static const std::vector<SettingDef> table = MakeTable();
  return table;
}

// Returns null for an unknown name, so the caller has to test the result. Rows with byName set to
// false are found as well; a caller that must leave them out has to look at that flag itself.
const SettingDef* FindSetting(std::string_view name) {
  // Both sides are brought to upper case, so " tncbaud " finds TncBaud. Only the ends are trimmed:
  // an element needs its exact form, and "ComDevices [0]" with an inner space matches nothing.
  const std::string wanted = text::UCase(text::Trim(name));
  for (const SettingDef& d : SettingTable())
    if (text::UCase(d.name) == wanted) return &d;
  return nullptr;
}

// A setting without bounds accepts everything here, even NaN or infinity; KeepSettingsInBounds
// therefore tests for finite numbers separately.
bool WithinBounds(const SettingDef& def, double value) {
  if (!def.bounds) return true;
  const SettingBounds& b = *def.bounds;
  // This must come before the range tests, because the off value may lie outside them: for
  // PathLengthLimit, 0 is accepted here and would fail against 4 to 62. The comparison is exact,
  // so 0.5 does not count as off.
  if (b.offValue && value == *b.offValue) return true;
  // The ends are left out here: for TimeZone, 11 passes, but 12 and -12 do not. NaN fails this
  // test too, as each comparison with it is false.
  if (b.open) return value > b.min && value < b.max;
  return value >= b.min && value <= b.max;  // false for NaN
}

// An unknown name gives true, just like a setting without bounds, so the result does not show that
// the setting exists. Each call searches the table; code that already has the row should use the
// other form.
bool WithinBounds(std::string_view name, double value) {
  const SettingDef* def = FindSetting(name);
  return !def || WithinBounds(*def, value);
}

// The wording follows the kind of range: "between -12 and 12" where the ends are excluded, "from 1
// to 60" where they are allowed, and "from 4 to 62 (or 0)" with an off value. The text is empty
// for a setting without bounds, and it does not tell whether an outside value is clamped or
// refused on load.
std::string BoundsText(const SettingDef& def) {
  if (!def.bounds) return "";
  const SettingBounds& b = *def.bounds;
  std::string t = (b.open ? "between " : "from ") + text::NumBare(float(b.min)) +
                  (b.open ? " and " : " to ") + text::NumBare(float(b.max));
  if (b.offValue) t += " (or " + text::NumBare(float(*b.offValue)) + ")";
  return t;
}

std::string MaskedValue(std::string_view value) {
  // Without this test an empty value would make size() - 1 wrap round to a huge count, and back()
  // must not be called on an empty text. It also lets an unset value still be seen as empty.
  if (value.empty()) return "";
  // The last character and the length stay visible, so that a user can recognise the value:
  // "12345" is shown as "****5".
  return std::string(value.size() - 1, '*') + value.back();
}

// Text meant for the screen or a message should go through here, so that the row's secret flag
// decides about masking in one place. The result is for display: a masked value written back would
// replace the real one.
std::string ShownValue(const SettingDef& def, std::string_view value) {
  return def.secret ? MaskedValue(value) : std::string(value);
}

// Meant to run after values have been read into s, and changes s in place. Only numbers are
// examined: text settings are skipped, and their .check functions are not called here. Each
// setting is judged by its own row, so the order of the table does not matter, and running it
// again changes nothing as long as the defaults are themselves within bounds.
void KeepSettingsInBounds(Settings& s) {
  // A freshly made object supplies the defaults, so they are kept in Settings alone and need not
  // be repeated in the table.
  Settings defaults;
  for (const SettingDef& def : SettingTable()) {
    const SettingRef ref = def.Ref(s);
    const std::optional<double> v = NumberOf(ref);
    if (!v) continue;
    // Tested apart from the bounds because a row without bounds lets NaN and infinity through
    // WithinBounds, and because std::clamp hands NaN back unchanged.
    const bool finite = std::isfinite(*v);
    if (finite && WithinBounds(def, *v)) continue;
    // A row without bounds gets this far only with a number that is not finite, so it takes the
    // default. Its test has to stand first, since the next one reads def.bounds. Infinity also
    // gives the default and not the nearest end: an infinite CenterLat does not become 90.
    if (!def.bounds || def.bounds->refuseOnLoad || !finite) {
      // Reading the optional without a test is sound here: the same row refers to the same field
      // in both objects, and that field has just been seen to hold a number. The default is stored
      // as it is, without a bounds test, so it must lie within the row's own bounds.
      SetNumber(ref, *NumberOf(def.Ref(defaults)));
      continue;
    }
    // What is left is a finite number outside a range that allows clamping, such as a ViewRange of
    // 0, which becomes 0.03125, or a KissPersist of 300, which becomes 255. The ends in the table
    // are exact as floats; an end such as 0.1 would be rounded on storing and could then fall just
    // outside its own range.
    SetNumber(ref, std::clamp(*v, def.bounds->min, def.bounds->max));
  }
}

}  // namespace kelm
