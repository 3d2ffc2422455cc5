// The table of settings (see setting_table.h).
#include "core/setting_table.h"

#include <algorithm>
#include <cmath>

#include "text/text.h"

namespace kelm {

namespace {

constexpr double LongestPeriod = 1e9;  // longest period a timer setting holds, seconds (an int holds it)
constexpr double MinRange = 0.03125, MaxRange = 8192;  // the map's zoom limits

// Bounds: a range whose values outside are clamped on load; one the menus refuse values outside
// of (kept at the default on load), with or without its ends; a range with a value meaning "off".
SettingBounds Range(double min, double max) {
  return {min, max, false, std::nullopt, false};
}
SettingBounds Refused(double min, double max) {
  return {min, max, false, std::nullopt, true};
}
SettingBounds OpenRefused(double min, double max) {
  return {min, max, true, std::nullopt, true};
}
SettingBounds RangeOrOff(double min, double max, double off) {
  return {min, max, false, off, false};
}

// The feed settings' forms. None of them may hold a control character: they go out in the login
// line, which one would cut or extend.
bool HasControl(std::string_view v) {
  for (char c : v)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  return false;
}
std::string CheckFeedServer(std::string_view v) {
  if (v.empty()) return "";
  const size_t colon = v.rfind(':');
  const std::string_view port = colon == std::string_view::npos ? std::string_view() : v.substr(colon + 1);
  const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos;
  const double n = digits ? text::Val(port) : 0;
  if (HasControl(v) || v.find(' ') != std::string_view::npos || colon == 0 || !digits || n < 1 || n > 65535)
    return "FeedServer must be HOST:PORT (a port from 1 to 65535), or empty for no feed";
  return "";
}
std::string CheckFeedPasscode(std::string_view v) {
  if (v.empty() || v == "-1") return "";
  if (v.size() > 5 || v.find_first_not_of("0123456789") != std::string_view::npos)
    return "FeedPasscode must be the number obtained for the call (up to 5 digits), or -1 for receive-only";
  return "";
}
std::string CheckFeedFilter(std::string_view v) {
  if (HasControl(v) || v.size() > 200) return "FeedFilter must be one line of text of at most 200 characters";
  return "";
}
// The gateway's radio path: up to 8 digipeater calls (1 to 6 capital letters and digits, an SSID
// from 0 to 15 after "-") separated by commas; empty sends direct. It goes into the TNC's path
// command, so nothing else may stand in it.
std::string CheckGateRadioPath(std::string_view v) {
  const char* why = "GateRadioPath must be up to 8 digipeater calls separated by commas (WIDE1-1), or empty";
  if (v.empty()) return "";
  int calls = 0;
  for (size_t start = 0; start <= v.size(); ++calls) {
    const size_t comma = std::min(v.find(',', start), v.size());
    const std::string_view call = v.substr(start, comma - start);
    const size_t dash = call.find('-');
    const std::string_view base = call.substr(0, dash);
    const std::string_view ssid = dash == std::string_view::npos ? std::string_view("0") : call.substr(dash + 1);
    const bool baseOk = !base.empty() && base.size() <= 6 &&
                        base.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string_view::npos;
    const bool ssidOk = !ssid.empty() && ssid.size() <= 2 && ssid.find_first_not_of("0123456789") == std::string_view::npos &&
                        text::Val(ssid) <= 15;
    if (!baseOk || !ssidOk || calls >= 8) return why;
    start = comma + 1;
  }
  return "";
}

#define F(field) +[](Settings& s, int) -> SettingRef { return &s.field; }
SettingRef ElemComDevices(Settings& s, int i) {
  return &s.ComDevices[size_t(i)];
}
SettingRef ElemDigiPathSlots(Settings& s, int i) {
  return &s.DigiPathSlots[size_t(i)];
}
SettingRef ElemAltPathName(Settings& s, int i) {
  return &s.AltPaths[size_t(i)].name;
}
SettingRef ElemAltPathPercent(Settings& s, int i) {
  return &s.AltPaths[size_t(i)].percent;
}
SettingRef ElemMapPresetLat(Settings& s, int i) {
  return &s.MapPresetLat[size_t(i)];
}
SettingRef ElemMapPresetLon(Settings& s, int i) {
  return &s.MapPresetLon[size_t(i)];
}
SettingRef ElemMapPresetRange(Settings& s, int i) {
  return &s.MapPresetRange[size_t(i)];
}

// name, field, array index, file form, file line, item of the line, bounds, reachable by name
std::vector<SettingDef> MakeTable() {
  return {
      {"MyCall", F(MyCall), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"TncPortName", F(TncPortName), 0, FileForm::Field, 4, 0, std::nullopt, true},
      {"TncDeviceKind", F(TncDeviceKind), 0, FileForm::Field, 4, 1, std::nullopt, true},
      {"TncPortOn", F(TncPortOn), 0, FileForm::Field, 6, 0, std::nullopt, true},
      {"TncBaud", F(TncBaud), 0, FileForm::Field, 6, 1, std::nullopt, true},
      {"ColourOn", F(ColourOn), 0, FileForm::Named, 0, 0, std::nullopt, true},
      {"KissTxDelay", F(KissTxDelay), 0, FileForm::Named, 0, 0, Range(-1, 255), true},
      {"KissPersist", F(KissPersist), 0, FileForm::Named, 0, 0, Range(-1, 255), true},
      {"KissSlotTime", F(KissSlotTime), 0, FileForm::Named, 0, 0, Range(-1, 255), true},
      {"FeedServer", F(FeedServer), 0, FileForm::Named, 0, 0, std::nullopt, true, CheckFeedServer},
      {"FeedPasscode", F(FeedPasscode), 0, FileForm::Named, 0, 0, std::nullopt, true, CheckFeedPasscode, true},
      {"FeedFilter", F(FeedFilter), 0, FileForm::Named, 0, 0, std::nullopt, true, CheckFeedFilter},
      {"FeedSendOn", F(FeedSendOn), 0, FileForm::Named, 0, 0, std::nullopt, true},
      {"GateToFeedOn", F(GateToFeedOn), 0, FileForm::Named, 0, 0, std::nullopt, true},
      {"GateToRadioOn", F(GateToRadioOn), 0, FileForm::Named, 0, 0, std::nullopt, true},
      {"GateHeardMinutes", F(GateHeardMinutes), 0, FileForm::Named, 0, 0, Refused(1, 1440), true},
      {"GateRadioPath", F(GateRadioPath), 0, FileForm::Named, 0, 0, std::nullopt, true, CheckGateRadioPath},
      {"GateRadioPerMinute", F(GateRadioPerMinute), 0, FileForm::Named, 0, 0, Refused(1, 60), true},
      {"GateRadioPerFiveMinutes", F(GateRadioPerFiveMinutes), 0, FileForm::Named, 0, 0, Refused(1, 300), true},
      {"TncType", F(TncType), 0, FileForm::Field, 5, 0, Range(-1, 9), true},
      {"DualBandTnc", F(DualBandTnc), 0, FileForm::Field, 5, 1, Range(0, 2), true},
      {"HfMode", F(HfMode), 0, FileForm::Field, 10, 0, std::nullopt, true},
      {"HfAlias", F(HfAlias), 0, FileForm::Field, 6, 2, std::nullopt, true},
      {"VhfAlias", F(VhfAlias), 0, FileForm::Field, 26, 0, std::nullopt, true},
      {"TwoPortMode", F(TwoPortMode), 0, FileForm::Field, 30, 4, std::nullopt, true},
      {"AuxPortName", F(AuxPortName), 0, FileForm::Field, 11, 1, std::nullopt, true},
      {"AuxBaud", F(AuxBaud), 0, FileForm::Field, 12, 2, std::nullopt, true},
      {"TimeZone", F(TimeZone), 0, FileForm::Field, 20, 0, OpenRefused(-12, 12), true},
      {"ClockIsZulu", F(ClockIsZulu), 0, FileForm::Field, 20, 1, std::nullopt, true},
      {"ComDevices[0]", ElemComDevices, 0, FileForm::None, 0, 0, std::nullopt, true},
      {"ComDevices[1]", ElemComDevices, 1, FileForm::None, 0, 0, std::nullopt, true},
      {"ComDevices[2]", ElemComDevices, 2, FileForm::None, 0, 0, std::nullopt, true},
      {"ComDevices[3]", ElemComDevices, 3, FileForm::None, 0, 0, std::nullopt, true},
      {"GpsOn", F(GpsOn), 0, FileForm::Field, 11, 0, std::nullopt, true},
      {"GpsPortMode", F(GpsPortMode), 0, FileForm::Field, 12, 0, Range(-1, 99), true},
      {"HspMode", F(HspMode), 0, FileForm::Field, 12, 1, Range(-2, 0), true},
      {"NmeaSentences", F(NmeaSentences), 0, FileForm::Field, 31, 0, Range(-7, 7), true},
      {"AuxOff", F(AuxOff), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"DgpsOn", F(DgpsOn), 0, FileForm::Field, 18, 0, std::nullopt, true},
      {"OutGgaOn", F(OutGgaOn), 0, FileForm::Field, 15, 1, std::nullopt, true},
      {"OutNewGga", F(OutNewGga), 0, FileForm::Field, 30, 1, std::nullopt, true},
      {"StreetOutputOn", F(StreetOutputOn), 0, FileForm::Field, 15, 0, std::nullopt, true},
      {"WxStationKind", F(WxStationKind), 0, FileForm::Field, 13, 0, Range(-5, 0), true},
      {"RainGaugeUnits", F(RainGaugeUnits), 0, FileForm::Field, 13, 1, Range(0, 127), true},
      {"WxLogOn", F(WxLogOn), 0, FileForm::Field, 13, 2, std::nullopt, true},
      {"DfUnitKind", F(DfUnitKind), 0, FileForm::Field, 14, 0, Range(-1, 99), true},
      {"DfspMode", F(DfspMode), 0, FileForm::Field, 14, 1, Range(0, 66), true},
      {"MagVar", F(MagVar), 0, FileForm::Field, 24, 1, Range(-180, 180), true},
      {"AuxRefreshSecs", F(AuxRefreshSecs), 0, FileForm::Field, 17, 0, Range(0, LongestPeriod), true},
      {"AuxTransmitSecs", F(AuxTransmitSecs), 0, FileForm::Field, 17, 1, Range(0, LongestPeriod), true},
      {"GroundLevelFt", F(GroundLevelFt), 0, FileForm::Field, 24, 2, Range(-2000, 30000), true},
      {"CenterLat", F(CenterLat), 0, FileForm::Field, 7, 0, Range(-90, 90), true},
      {"CenterLon", F(CenterLon), 0, FileForm::Field, 7, 1, Range(-180, 180), true},
      {"ViewRange", F(ViewRange), 0, FileForm::Field, 7, 2, Range(MinRange, MaxRange), true},
      {"MapListExt", F(MapListExt), 0, FileForm::MapList, 3, 0, std::nullopt, true},
      {"MapOffsetX", F(MapOffsetX), 0, FileForm::Field, 29, 1, Refused(-2000, 2000), true},
      {"MapOffsetY", F(MapOffsetY), 0, FileForm::Field, 29, 0, Refused(-2000, 2000), true},
      {"MapForeColor", F(MapForeColor), 0, FileForm::Field, 36, 2, Range(0, 15), true},
      {"MapBackColor", F(MapBackColor), 0, FileForm::Field, 36, 3, Range(0, 15), true},
      {"MapPresetLat[3]", ElemMapPresetLat, 3, FileForm::Field, 55, 0, Range(-90, 90), false},
      {"MapPresetLat[5]", ElemMapPresetLat, 5, FileForm::Field, 56, 0, Range(-90, 90), false},
      {"MapPresetLat[7]", ElemMapPresetLat, 7, FileForm::Field, 57, 0, Range(-90, 90), false},
      {"MapPresetLat[9]", ElemMapPresetLat, 9, FileForm::Field, 58, 0, Range(-90, 90), false},
      {"MapPresetLon[3]", ElemMapPresetLon, 3, FileForm::Field, 55, 1, Range(-180, 180), false},
      {"MapPresetLon[5]", ElemMapPresetLon, 5, FileForm::Field, 56, 1, Range(-180, 180), false},
      {"MapPresetLon[7]", ElemMapPresetLon, 7, FileForm::Field, 57, 1, Range(-180, 180), false},
      {"MapPresetLon[9]", ElemMapPresetLon, 9, FileForm::Field, 58, 1, Range(-180, 180), false},
      {"MapPresetRange[3]", ElemMapPresetRange, 3, FileForm::Field, 55, 2, Range(0, MaxRange), false},
      {"MapPresetRange[5]", ElemMapPresetRange, 5, FileForm::Field, 56, 2, Range(0, MaxRange), false},
      {"MapPresetRange[7]", ElemMapPresetRange, 7, FileForm::Field, 57, 2, Range(0, MaxRange), false},
      {"MapPresetRange[9]", ElemMapPresetRange, 9, FileForm::Field, 58, 2, Range(0, MaxRange), false},
      {"CapGridMode", F(CapGridMode), 0, FileForm::Field, 36, 0, Range(0, 2), true},
      {"LabelColor", F(LabelColor), 0, FileForm::Field, 36, 1, Range(0, 15), true},
      {"HeadingsOn", F(HeadingsOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"RoadsOn", F(RoadsOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"WaterOn", F(WaterOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"BordersOn", F(BordersOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"OtherFeaturesOn", F(OtherFeaturesOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"LabelFormat", F(LabelFormat), 0, FileForm::Field, 27, 2, std::nullopt, true},
      {"ScreenLines", F(ScreenLines), 0, FileForm::Field, 26, 1, Range(25, 43), true},
      {"RedrawOn", F(RedrawOn), 0, FileForm::Field, 27, 1, std::nullopt, true},
      {"RedrawSecs", F(RedrawSecs), 0, FileForm::Field, 24, 0, Range(0, LongestPeriod), true},
      {"ScreenSaverOn", F(ScreenSaverOn), 0, FileForm::Field, 21, 1, std::nullopt, true},
      {"BeepsOff", F(BeepsOff), 0, FileForm::Field, 21, 0, std::nullopt, true},
      {"LockOn", F(LockOn), 0, FileForm::Field, 27, 0, std::nullopt, true},
      {"GameOn", F(GameOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"FreqOn", F(FreqOn), 0, FileForm::Field, 23, 0, std::nullopt, true},
      {"JustWxAlways", F(JustWxAlways), 0, FileForm::Field, 27, 3, std::nullopt, true},
      {"NoCountys", F(NoCountys), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"MetricOn", F(MetricOn), 0, FileForm::Field, 25, 4, std::nullopt, true},
      {"TransmitOn", F(TransmitOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"MaxBeaconSecs", F(MaxBeaconSecs), 0, FileForm::Beacon, 8, 0, Range(0, LongestPeriod), true},
      {"UnprotoPath", F(UnprotoPath), 0, FileForm::Plain, 9, 0, std::nullopt, true},
      {"SavedUnprotoPath", F(SavedUnprotoPath), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"DigiPathSlots[1]", ElemDigiPathSlots, 1, FileForm::Plain, 39, 0, std::nullopt, true},
      {"DigiPathSlots[2]", ElemDigiPathSlots, 2, FileForm::Plain, 40, 0, std::nullopt, true},
      {"DigiPathSlots[3]", ElemDigiPathSlots, 3, FileForm::Plain, 41, 0, std::nullopt, true},
      {"DigiPathSlots[4]", ElemDigiPathSlots, 4, FileForm::Plain, 42, 0, std::nullopt, true},
      {"DigiPathSlots[5]", ElemDigiPathSlots, 5, FileForm::Plain, 43, 0, std::nullopt, true},
      {"DigiPathSlots[6]", ElemDigiPathSlots, 6, FileForm::Plain, 44, 0, std::nullopt, true},
      {"DigiPathSlots[7]", ElemDigiPathSlots, 7, FileForm::Plain, 45, 0, std::nullopt, true},
      {"DigiPathSlots[8]", ElemDigiPathSlots, 8, FileForm::Plain, 46, 0, std::nullopt, true},
      {"DigiPathSlots[9]", ElemDigiPathSlots, 9, FileForm::Plain, 47, 0, std::nullopt, true},
      {"DigiPathSlots[10]", ElemDigiPathSlots, 10, FileForm::Plain, 48, 0, std::nullopt, true},
      {"DigiPathSlots[11]", ElemDigiPathSlots, 11, FileForm::Plain, 49, 0, std::nullopt, true},
      {"DigiPathSlots[12]", ElemDigiPathSlots, 12, FileForm::Plain, 50, 0, std::nullopt, true},
      {"AltPaths[0].name", ElemAltPathName, 0, FileForm::Field, 51, 0, std::nullopt, true},
      {"AltPaths[0].percent", ElemAltPathPercent, 0, FileForm::Field, 51, 1, Range(0, 100), true},
      {"AltPaths[1].name", ElemAltPathName, 1, FileForm::Field, 52, 0, std::nullopt, true},
      {"AltPaths[1].percent", ElemAltPathPercent, 1, FileForm::Field, 52, 1, Range(0, 100), true},
      {"AltPaths[2].name", ElemAltPathName, 2, FileForm::Field, 53, 0, std::nullopt, true},
      {"AltPaths[2].percent", ElemAltPathPercent, 2, FileForm::Field, 53, 1, Range(0, 100), true},
      {"AltPaths[3].name", ElemAltPathName, 3, FileForm::Field, 54, 0, std::nullopt, true},
      {"AltPaths[3].percent", ElemAltPathPercent, 3, FileForm::Field, 54, 1, Range(0, 100), true},
      {"PathLengthLimit", F(PathLengthLimit), 0, FileForm::Field, 35, 2, RangeOrOff(4, 62, 0), true},
      {"FadeMinutes", F(FadeMinutes), 0, FileForm::None, 0, 0, Range(0, LongestPeriod), true},
      {"PosFilterOn", F(PosFilterOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"HfGateFilterOn", F(HfGateFilterOn), 0, FileForm::Field, 30, 5, std::nullopt, true},
      {"JunkFilterOn", F(JunkFilterOn), 0, FileForm::Field, 30, 3, std::nullopt, true},
      {"OtherFilterOn", F(OtherFilterOn), 0, FileForm::Field, 20, 2, std::nullopt, true},
      {"UplinksOn", F(UplinksOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"DeadReckoningOn", F(DeadReckoningOn), 0, FileForm::Field, 30, 2, std::nullopt, true},
      {"LogOn", F(LogOn), 0, FileForm::Field, 22, 2, std::nullopt, true},
      {"DailySaveOn", F(DailySaveOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"SpecialMode", F(SpecialMode), 0, FileForm::Field, 35, 0, std::nullopt, true},
      {"AltNetTo", F(AltNetTo), 0, FileForm::Field, 26, 2, std::nullopt, true},
      {"LanMode", F(LanMode), 0, FileForm::Field, 28, 0, Range(-1, 1), true},
      {"CompressedOn", F(CompressedOn), 0, FileForm::Field, 23, 1, std::nullopt, true},
      {"GridFormatOn", F(GridFormatOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"SpaceOn", F(SpaceOn), 0, FileForm::Field, 16, 1, std::nullopt, true},
      {"AutoSpaceOn", F(AutoSpaceOn), 0, FileForm::Field, 16, 0, std::nullopt, true},
      {"MscatterOn", F(MscatterOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"MscatterDutyPct", F(MscatterDutyPct), 0, FileForm::None, 0, 0, Range(0, 100), true},
      {"MscatterSector", F(MscatterSector), 0, FileForm::None, 0, 0, Range(1, 4), true},
      {"CwSpeedWpm", F(CwSpeedWpm), 0, FileForm::Field, 22, 1, Range(1, 100), true},
      {"CwReadOn", F(CwReadOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"PrinterLogMask", F(PrinterLogMask), 0, FileForm::Field, 31, 1, Range(0, 127), true},
      {"NetworkMode", F(NetworkMode), 0, FileForm::Field, 30, 0, std::nullopt, true},
      {"NetworkPath", F(NetworkPath), 0, FileForm::Field, 28, 2, std::nullopt, true},
      {"NetworkPeriod", F(NetworkPeriod), 0, FileForm::Field, 28, 1, Range(0, LongestPeriod), true},
      {"MsgGroups", F(MsgGroups), 0, FileForm::Plain, 34, 0, std::nullopt, true},
      {"BlnGroups", F(BlnGroups), 0, FileForm::Plain, 33, 0, std::nullopt, true},
      {"OwnerText", F(OwnerText), 0, FileForm::Plain, 32, 0, std::nullopt, true},
      {"QueryText", F(QueryText), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"HighTempLimit", F(HighTempLimit), 0, FileForm::Field, 25, 0, std::nullopt, true},
      {"LowTempLimit", F(LowTempLimit), 0, FileForm::Field, 25, 1, std::nullopt, true},
      {"RainLimitTenths", F(RainLimitTenths), 0, FileForm::Field, 25, 2, std::nullopt, true},
      {"WindLimit", F(WindLimit), 0, FileForm::Field, 25, 3, std::nullopt, true},
      {"WxAlarmRangeMiles", F(WxAlarmRangeMiles), 0, FileForm::Field, 25, 5, Range(0, 25000), true},
      {"StreetArrowsOn", F(StreetArrowsOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"StreetColorOn", F(StreetColorOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"StreetSpeedOn", F(StreetSpeedOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"StreetTextOn", F(StreetTextOn), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"StreetMobilesOn", F(StreetMobilesOn), 0, FileForm::Field, 36, 6, std::nullopt, true},
      {"NetworkedStations", F(NetworkedStations), 0, FileForm::Field, 19, 0, std::nullopt, true},
      {"RemoteSwitchKey", F(RemoteSwitchKey), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"PrinterTarget", F(PrinterTarget), 0, FileForm::None, 0, 0, std::nullopt, true},
      {"ConfigReserved18", F(ConfigReserved18), 0, FileForm::Field, 18, 1, std::nullopt, false},
      {"ConfigReserved22", F(ConfigReserved22), 0, FileForm::Field, 22, 0, std::nullopt, false},
  };
}
#undef F

// The number a setting holds, when it holds one.
std::optional<double> NumberOf(const SettingRef& ref) {
  if (auto* f = std::get_if<float*>(&ref)) return double(**f);
  if (auto* i = std::get_if<int*>(&ref)) return double(**i);
  return std::nullopt;
}

void SetNumber(const SettingRef& ref, double v) {
  if (auto* f = std::get_if<float*>(&ref)) **f = float(v);
  if (auto* i = std::get_if<int*>(&ref)) **i = int(std::lround(v));
}

}  // namespace

SettingRef SettingDef::Ref(Settings& s) const {
  return ref(s, index);
}

const std::vector<SettingDef>& SettingTable() {
  static const std::vector<SettingDef> table = MakeTable();
  return table;
}

const SettingDef* FindSetting(std::string_view name) {
  const std::string wanted = text::UCase(text::Trim(name));
  for (const SettingDef& d : SettingTable())
    if (text::UCase(d.name) == wanted) return &d;
  return nullptr;
}

bool WithinBounds(const SettingDef& def, double value) {
  if (!def.bounds) return true;
  const SettingBounds& b = *def.bounds;
  if (b.offValue && value == *b.offValue) return true;
  if (b.open) return value > b.min && value < b.max;
  return value >= b.min && value <= b.max;  // false for NaN
}

bool WithinBounds(std::string_view name, double value) {
  const SettingDef* def = FindSetting(name);
  return !def || WithinBounds(*def, value);
}

std::string BoundsText(const SettingDef& def) {
  if (!def.bounds) return "";
  const SettingBounds& b = *def.bounds;
  std::string t = (b.open ? "between " : "from ") + text::NumBare(float(b.min)) +
                  (b.open ? " and " : " to ") + text::NumBare(float(b.max));
  if (b.offValue) t += " (or " + text::NumBare(float(*b.offValue)) + ")";
  return t;
}

std::string MaskedValue(std::string_view value) {
  if (value.empty()) return "";
  return std::string(value.size() - 1, '*') + value.back();
}

std::string ShownValue(const SettingDef& def, std::string_view value) {
  return def.secret ? MaskedValue(value) : std::string(value);
}

void KeepSettingsInBounds(Settings& s) {
  Settings defaults;
  for (const SettingDef& def : SettingTable()) {
    const SettingRef ref = def.Ref(s);
    const std::optional<double> v = NumberOf(ref);
    if (!v) continue;
    const bool finite = std::isfinite(*v);
    if (finite && WithinBounds(def, *v)) continue;
    if (!def.bounds || def.bounds->refuseOnLoad || !finite) {
      SetNumber(ref, *NumberOf(def.Ref(defaults)));
      continue;
    }
    SetNumber(ref, std::clamp(*v, def.bounds->min, def.bounds->max));
  }
}

}  // namespace kelm
