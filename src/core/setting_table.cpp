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

// Where a setting stands in the file: item `item` of field line `line`, a line of its own, or a
// "Name=value" line after the fixed ones.
constexpr FilePlace InLine(int line, int item) {
  return {FileForm::Field, line, item};
}
constexpr FilePlace WholeLine(int line) {
  return {FileForm::Plain, line, 0};
}
constexpr FilePlace Named{FileForm::Named};

// A row's name and field: FIELD(X) is the field Settings::X under the name "X", ELEM(X, i) the
// element i of the array field X under the name "X[i]".
#define FIELD(field) .name = #field, .ref = +[](Settings& s, int) -> SettingRef { return &s.field; }
#define ELEM(array, i) .name = #array "[" #i "]", .ref = Elem##array, .index = i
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

std::vector<SettingDef> MakeTable() {
  return {
      {FIELD(MyCall)},
      {FIELD(TncPortName), .file = InLine(4, 0)},
      {FIELD(TncDeviceKind), .file = InLine(4, 1)},
      {FIELD(TncPortOn), .file = InLine(6, 0)},
      {FIELD(TncBaud), .file = InLine(6, 1)},
      {FIELD(ColourOn), .file = Named},
      {FIELD(KissTxDelay), .file = Named, .bounds = Range(-1, 255)},
      {FIELD(KissPersist), .file = Named, .bounds = Range(-1, 255)},
      {FIELD(KissSlotTime), .file = Named, .bounds = Range(-1, 255)},
      {FIELD(FeedServer), .file = Named, .check = CheckFeedServer},
      {FIELD(FeedPasscode), .file = Named, .check = CheckFeedPasscode, .secret = true},
      {FIELD(FeedFilter), .file = Named, .check = CheckFeedFilter},
      {FIELD(FeedSendOn), .file = Named},
      {FIELD(GateToFeedOn), .file = Named},
      {FIELD(GateToRadioOn), .file = Named},
      {FIELD(GateHeardMinutes), .file = Named, .bounds = Refused(1, 1440)},
      {FIELD(GateRadioPath), .file = Named, .check = CheckGateRadioPath},
      {FIELD(GateRadioPerMinute), .file = Named, .bounds = Refused(1, 60)},
      {FIELD(GateRadioPerFiveMinutes), .file = Named, .bounds = Refused(1, 300)},
      {FIELD(TncType), .file = InLine(5, 0), .bounds = Range(-1, 9)},
      {FIELD(DualBandTnc), .file = InLine(5, 1), .bounds = Range(0, 2)},
      {FIELD(HfMode), .file = InLine(10, 0)},
      {FIELD(HfAlias), .file = InLine(6, 2)},
      {FIELD(VhfAlias), .file = InLine(26, 0)},
      {FIELD(TwoPortMode), .file = InLine(30, 4)},
      {FIELD(AuxPortName), .file = InLine(11, 1)},
      {FIELD(AuxBaud), .file = InLine(12, 2)},
      {FIELD(TimeZone), .file = InLine(20, 0), .bounds = OpenRefused(-12, 12)},
      {FIELD(ClockIsZulu), .file = InLine(20, 1)},
      {ELEM(ComDevices, 0)},
      {ELEM(ComDevices, 1)},
      {ELEM(ComDevices, 2)},
      {ELEM(ComDevices, 3)},
      {FIELD(GpsOn), .file = InLine(11, 0)},
      {FIELD(GpsPortMode), .file = InLine(12, 0), .bounds = Range(-1, 99)},
      {FIELD(HspMode), .file = InLine(12, 1), .bounds = Range(-2, 0)},
      {FIELD(NmeaSentences), .file = InLine(31, 0), .bounds = Range(-7, 7)},
      {FIELD(AuxOff)},
      {FIELD(DgpsOn), .file = InLine(18, 0)},
      {FIELD(OutGgaOn), .file = InLine(15, 1)},
      {FIELD(OutNewGga), .file = InLine(30, 1)},
      {FIELD(StreetOutputOn), .file = InLine(15, 0)},
      {FIELD(WxStationKind), .file = InLine(13, 0), .bounds = Range(-5, 0)},
      {FIELD(RainGaugeUnits), .file = InLine(13, 1), .bounds = Range(0, 127)},
      {FIELD(WxLogOn), .file = InLine(13, 2)},
      {FIELD(DfUnitKind), .file = InLine(14, 0), .bounds = Range(-1, 99)},
      {FIELD(DfspMode), .file = InLine(14, 1), .bounds = Range(0, 66)},
      {FIELD(MagVar), .file = InLine(24, 1), .bounds = Range(-180, 180)},
      {FIELD(AuxRefreshSecs), .file = InLine(17, 0), .bounds = Range(0, LongestPeriod)},
      {FIELD(AuxTransmitSecs), .file = InLine(17, 1), .bounds = Range(0, LongestPeriod)},
      {FIELD(GroundLevelFt), .file = InLine(24, 2), .bounds = Range(-2000, 30000)},
      {FIELD(CenterLat), .file = InLine(7, 0), .bounds = Range(-90, 90)},
      {FIELD(CenterLon), .file = InLine(7, 1), .bounds = Range(-180, 180)},
      {FIELD(ViewRange), .file = InLine(7, 2), .bounds = Range(MinRange, MaxRange)},
      {FIELD(MapListExt), .file = {FileForm::MapList, 3}},
      {FIELD(MapOffsetX), .file = InLine(29, 1), .bounds = Refused(-2000, 2000)},
      {FIELD(MapOffsetY), .file = InLine(29, 0), .bounds = Refused(-2000, 2000)},
      {FIELD(MapForeColor), .file = InLine(36, 2), .bounds = Range(0, 15)},
      {FIELD(MapBackColor), .file = InLine(36, 3), .bounds = Range(0, 15)},
      {ELEM(MapPresetLat, 3), .file = InLine(55, 0), .bounds = Range(-90, 90), .byName = false},
      {ELEM(MapPresetLat, 5), .file = InLine(56, 0), .bounds = Range(-90, 90), .byName = false},
      {ELEM(MapPresetLat, 7), .file = InLine(57, 0), .bounds = Range(-90, 90), .byName = false},
      {ELEM(MapPresetLat, 9), .file = InLine(58, 0), .bounds = Range(-90, 90), .byName = false},
      {ELEM(MapPresetLon, 3), .file = InLine(55, 1), .bounds = Range(-180, 180), .byName = false},
      {ELEM(MapPresetLon, 5), .file = InLine(56, 1), .bounds = Range(-180, 180), .byName = false},
      {ELEM(MapPresetLon, 7), .file = InLine(57, 1), .bounds = Range(-180, 180), .byName = false},
      {ELEM(MapPresetLon, 9), .file = InLine(58, 1), .bounds = Range(-180, 180), .byName = false},
      {ELEM(MapPresetRange, 3), .file = InLine(55, 2), .bounds = Range(0, MaxRange), .byName = false},
      {ELEM(MapPresetRange, 5), .file = InLine(56, 2), .bounds = Range(0, MaxRange), .byName = false},
      {ELEM(MapPresetRange, 7), .file = InLine(57, 2), .bounds = Range(0, MaxRange), .byName = false},
      {ELEM(MapPresetRange, 9), .file = InLine(58, 2), .bounds = Range(0, MaxRange), .byName = false},
      {FIELD(CapGridMode), .file = InLine(36, 0), .bounds = Range(0, 2)},
      {FIELD(LabelColor), .file = InLine(36, 1), .bounds = Range(0, 15)},
      {FIELD(HeadingsOn)},
      {FIELD(RoadsOn)},
      {FIELD(WaterOn)},
      {FIELD(BordersOn)},
      {FIELD(OtherFeaturesOn)},
      {FIELD(LabelFormat), .file = InLine(27, 2)},
      {FIELD(ScreenLines), .file = InLine(26, 1), .bounds = Range(25, 43)},
      {FIELD(RedrawOn), .file = InLine(27, 1)},
      {FIELD(RedrawSecs), .file = InLine(24, 0), .bounds = Range(0, LongestPeriod)},
      {FIELD(ScreenSaverOn), .file = InLine(21, 1)},
      {FIELD(BeepsOff), .file = InLine(21, 0)},
      {FIELD(LockOn), .file = InLine(27, 0)},
      {FIELD(GameOn)},
      {FIELD(FreqOn), .file = InLine(23, 0)},
      {FIELD(JustWxAlways), .file = InLine(27, 3)},
      {FIELD(NoCountys)},
      {FIELD(MetricOn), .file = InLine(25, 4)},
      {FIELD(TransmitOn)},
      {FIELD(MaxBeaconSecs), .file = {FileForm::Beacon, 8}, .bounds = Range(0, LongestPeriod)},
      {FIELD(UnprotoPath), .file = WholeLine(9)},
      {FIELD(SavedUnprotoPath)},
      {ELEM(DigiPathSlots, 1), .file = WholeLine(39)},
      {ELEM(DigiPathSlots, 2), .file = WholeLine(40)},
      {ELEM(DigiPathSlots, 3), .file = WholeLine(41)},
      {ELEM(DigiPathSlots, 4), .file = WholeLine(42)},
      {ELEM(DigiPathSlots, 5), .file = WholeLine(43)},
      {ELEM(DigiPathSlots, 6), .file = WholeLine(44)},
      {ELEM(DigiPathSlots, 7), .file = WholeLine(45)},
      {ELEM(DigiPathSlots, 8), .file = WholeLine(46)},
      {ELEM(DigiPathSlots, 9), .file = WholeLine(47)},
      {ELEM(DigiPathSlots, 10), .file = WholeLine(48)},
      {ELEM(DigiPathSlots, 11), .file = WholeLine(49)},
      {ELEM(DigiPathSlots, 12), .file = WholeLine(50)},
      {.name = "AltPaths[0].name", .ref = ElemAltPathName, .index = 0, .file = InLine(51, 0)},
      {.name = "AltPaths[0].percent",
       .ref = ElemAltPathPercent,
       .index = 0,
       .file = InLine(51, 1),
       .bounds = Range(0, 100)},
      {.name = "AltPaths[1].name", .ref = ElemAltPathName, .index = 1, .file = InLine(52, 0)},
      {.name = "AltPaths[1].percent",
       .ref = ElemAltPathPercent,
       .index = 1,
       .file = InLine(52, 1),
       .bounds = Range(0, 100)},
      {.name = "AltPaths[2].name", .ref = ElemAltPathName, .index = 2, .file = InLine(53, 0)},
      {.name = "AltPaths[2].percent",
       .ref = ElemAltPathPercent,
       .index = 2,
       .file = InLine(53, 1),
       .bounds = Range(0, 100)},
      {.name = "AltPaths[3].name", .ref = ElemAltPathName, .index = 3, .file = InLine(54, 0)},
      {.name = "AltPaths[3].percent",
       .ref = ElemAltPathPercent,
       .index = 3,
       .file = InLine(54, 1),
       .bounds = Range(0, 100)},
      {FIELD(PathLengthLimit), .file = InLine(35, 2), .bounds = RangeOrOff(4, 62, 0)},
      {FIELD(FadeMinutes), .bounds = Range(0, LongestPeriod)},
      {FIELD(PosFilterOn)},
      {FIELD(HfGateFilterOn), .file = InLine(30, 5)},
      {FIELD(JunkFilterOn), .file = InLine(30, 3)},
      {FIELD(OtherFilterOn), .file = InLine(20, 2)},
      {FIELD(UplinksOn)},
      {FIELD(DeadReckoningOn), .file = InLine(30, 2)},
      {FIELD(LogOn), .file = InLine(22, 2)},
      {FIELD(DailySaveOn)},
      {FIELD(SpecialMode), .file = InLine(35, 0)},
      {FIELD(AltNetTo), .file = InLine(26, 2)},
      {FIELD(LanMode), .file = InLine(28, 0), .bounds = Range(-1, 1)},
      {FIELD(CompressedOn), .file = InLine(23, 1)},
      {FIELD(GridFormatOn)},
      {FIELD(SpaceOn), .file = InLine(16, 1)},
      {FIELD(AutoSpaceOn), .file = InLine(16, 0)},
      {FIELD(MscatterOn)},
      {FIELD(MscatterDutyPct), .bounds = Range(0, 100)},
      {FIELD(MscatterSector), .bounds = Range(1, 4)},
      {FIELD(CwSpeedWpm), .file = InLine(22, 1), .bounds = Range(1, 100)},
      {FIELD(CwReadOn)},
      {FIELD(PrinterLogMask), .file = InLine(31, 1), .bounds = Range(0, 127)},
      {FIELD(NetworkMode), .file = InLine(30, 0)},
      {FIELD(NetworkPath), .file = InLine(28, 2)},
      {FIELD(NetworkPeriod), .file = InLine(28, 1), .bounds = Range(0, LongestPeriod)},
      {FIELD(MsgGroups), .file = WholeLine(34)},
      {FIELD(ReplyAckOn), .file = Named,
       .description = "own messages in the reply form {MM}AA, acknowledging the addressee's last message"},
      {FIELD(BlnGroups), .file = WholeLine(33)},
      {FIELD(OwnerText), .file = WholeLine(32)},
      {FIELD(QueryText)},
      {FIELD(HighTempLimit), .file = InLine(25, 0)},
      {FIELD(LowTempLimit), .file = InLine(25, 1)},
      {FIELD(RainLimitTenths), .file = InLine(25, 2)},
      {FIELD(WindLimit), .file = InLine(25, 3)},
      {FIELD(WxAlarmRangeMiles), .file = InLine(25, 5), .bounds = Range(0, 25000)},
      {FIELD(StreetArrowsOn)},
      {FIELD(StreetColorOn)},
      {FIELD(StreetSpeedOn)},
      {FIELD(StreetTextOn)},
      {FIELD(StreetMobilesOn), .file = InLine(36, 6)},
      {FIELD(NetworkedStations), .file = InLine(19, 0)},
      {FIELD(RemoteSwitchKey)},
      {FIELD(PrinterTarget)},
      {FIELD(ConfigReserved18), .file = InLine(18, 1), .byName = false},
      {FIELD(ConfigReserved22), .file = InLine(22, 0), .byName = false},
  };
}
#undef FIELD
#undef ELEM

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
