// Settings by name (see settings_by_name.h): one table entry per field of struct Settings.
#include "core/settings_by_name.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "core/state.h"
#include "text/text.h"

namespace kelm {

namespace {

// Turns a setting's name and a piece of text into a change of G.set. A table built on first use
// pairs each name with a function that calls the Parse overload for the field's type: string,
// bool, int or float. SetSettingByName searches that table and lets the entry write into a copy of
// the settings, which replaces G.set only when the text parsed. SettingNames lists the same table,
// so the names it gives are the names the search knows. String values are taken exactly as given,
// with blanks kept, and cannot fail.
bool Parse(std::string_view v, std::string& out) {
  out = std::string(v);
  return true;
}
// Blanks and case do not matter, so " on " reads as true. Each successful return uses the comma
// operator: it assigns `out` first and then yields true for "understood", which is separate from
// the value stored. Other text, including numbers such as 2, leaves `out` alone and returns false.
bool Parse(std::string_view v, bool& out) {
  const std::string t = text::UCase(text::Trim(v));
  if (t == "-1" || t == "1" || t == "TRUE" || t == "ON" || t == "YES") return out = true, true;
  if (t == "0" || t == "FALSE" || t == "OFF" || t == "NO") return out = false, true;
  return false;
}
// The whole trimmed text must be one decimal integer. "12x" and "4.5" fail because parsing stops
// before the end, a leading plus sign is not accepted by from_chars, and a number too large for
// int sets an error code. `out` is written only after these checks.
bool Parse(std::string_view v, int& out) {
  const std::string t = text::Trim(v);
  int x = 0;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), x);
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  out = x;
  return true;
}
// Accepts what strtof reads, so "1e3" gives 1000, but nothing may follow the number. Empty text
// needs its own test, because strtof would consume nothing and the end check would then pass with
// 0.
bool Parse(std::string_view v, float& out) {
  const std::string t = text::Trim(v);
  if (t.empty()) return false;
  char* end = nullptr;
  const float x = std::strtof(t.c_str(), &end);
  // The finite test refuses "inf" and "nan" as well as numbers that overflow a float, such as
  // 1e99.
  if (end != t.c_str() + t.size() || !std::isfinite(x)) return false;
  out = x;
  return true;
}

// `set` writes into the Settings object it is handed, not into G.set, and returns false when the
// text does not parse.
struct Entry {
  std::string name;
  std::function<bool(Settings&, std::string_view)> set;
};

// The member's type T picks the Parse overload at compile time, so a field of a type without an
// overload does not compile. The pointer to member is bound to no object, which lets one entry
// serve any Settings.
template <class T>
Entry Bind(const char* name, T Settings::*member) {
  return {name, [member](Settings& s, std::string_view v) { return Parse(v, s.*member); }};
}

// The order of insertion is the order SettingNames reports. Name and member are paired by hand, so
// a renamed field needs its string changed too.
std::vector<Entry> MakeTable() {
  std::vector<Entry> t = {
      Bind("MyCall", &Settings::MyCall),
      Bind("TncPortName", &Settings::TncPortName),
      Bind("TncDeviceKind", &Settings::TncDeviceKind),
      Bind("TncPortOn", &Settings::TncPortOn),
      Bind("TncBaud", &Settings::TncBaud),
      Bind("KissTxDelay", &Settings::KissTxDelay),
      Bind("KissPersist", &Settings::KissPersist),
      Bind("KissSlotTime", &Settings::KissSlotTime),
      Bind("TncType", &Settings::TncType),
      Bind("DualBandTnc", &Settings::DualBandTnc),
      Bind("HfMode", &Settings::HfMode),
      Bind("HfAlias", &Settings::HfAlias),
      Bind("VhfAlias", &Settings::VhfAlias),
      Bind("TwoPortMode", &Settings::TwoPortMode),
      Bind("AuxPortName", &Settings::AuxPortName),
      Bind("AuxBaud", &Settings::AuxBaud),
      Bind("TimeZone", &Settings::TimeZone),
      Bind("ClockIsZulu", &Settings::ClockIsZulu),
  };
  // A pointer to member cannot point at a single array element, so elements get their own lambdas.
  // Each captures `i` by value, since the loop variable is gone when the entry is used.
  for (int i = 0; i < 4; ++i)
    t.push_back({"ComDevices[" + std::to_string(i) + "]",
                 [i](Settings& s, std::string_view v) { return Parse(v, s.ComDevices[size_t(i)]); }});
  const std::vector<Entry> more = {
      Bind("GpsOn", &Settings::GpsOn),
      Bind("GpsPortMode", &Settings::GpsPortMode),
      Bind("HspMode", &Settings::HspMode),
      Bind("NmeaSentences", &Settings::NmeaSentences),
      Bind("AuxOff", &Settings::AuxOff),
      Bind("DgpsOn", &Settings::DgpsOn),
      Bind("OutGgaOn", &Settings::OutGgaOn),
      Bind("OutNewGga", &Settings::OutNewGga),
      Bind("StreetOutputOn", &Settings::StreetOutputOn),
      Bind("WxStationKind", &Settings::WxStationKind),
      Bind("RainGaugeUnits", &Settings::RainGaugeUnits),
      Bind("WxLogOn", &Settings::WxLogOn),
      Bind("DfUnitKind", &Settings::DfUnitKind),
      Bind("DfspMode", &Settings::DfspMode),
      Bind("MagVar", &Settings::MagVar),
      Bind("AuxRefreshSecs", &Settings::AuxRefreshSecs),
      Bind("AuxTransmitSecs", &Settings::AuxTransmitSecs),
      Bind("GroundLevelFt", &Settings::GroundLevelFt),
      Bind("CenterLat", &Settings::CenterLat),
      Bind("CenterLon", &Settings::CenterLon),
      Bind("ViewRange", &Settings::ViewRange),
      Bind("MapListExt", &Settings::MapListExt),
      Bind("MapOffsetX", &Settings::MapOffsetX),
      Bind("MapOffsetY", &Settings::MapOffsetY),
      Bind("MapForeColor", &Settings::MapForeColor),
      Bind("MapBackColor", &Settings::MapBackColor),
      Bind("CapGridMode", &Settings::CapGridMode),
      Bind("LabelColor", &Settings::LabelColor),
      Bind("HeadingsOn", &Settings::HeadingsOn),
      Bind("RoadsOn", &Settings::RoadsOn),
      Bind("WaterOn", &Settings::WaterOn),
      Bind("BordersOn", &Settings::BordersOn),
      Bind("OtherFeaturesOn", &Settings::OtherFeaturesOn),
      Bind("LabelFormat", &Settings::LabelFormat),
      Bind("ScreenLines", &Settings::ScreenLines),
      Bind("RedrawOn", &Settings::RedrawOn),
      Bind("RedrawSecs", &Settings::RedrawSecs),
      Bind("ScreenSaverOn", &Settings::ScreenSaverOn),
      Bind("BeepsOff", &Settings::BeepsOff),
      Bind("LockOn", &Settings::LockOn),
      Bind("GameOn", &Settings::GameOn),
      Bind("FreqOn", &Settings::FreqOn),
      Bind("JustWxAlways", &Settings::JustWxAlways),
      Bind("NoCountys", &Settings::NoCountys),
      Bind("MetricOn", &Settings::MetricOn),
      Bind("TransmitOn", &Settings::TransmitOn),
      Bind("MaxBeaconSecs", &Settings::MaxBeaconSecs),
      Bind("UnprotoPath", &Settings::UnprotoPath),
      Bind("SavedUnprotoPath", &Settings::SavedUnprotoPath),
  };
  t.insert(t.end(), more.begin(), more.end());
  // Slots count from 1, so "DigiPathSlots[0]" gets no entry although the array has an element 0.
  for (int i = 1; i <= DigiPathSlotCount; ++i)
    t.push_back({"DigiPathSlots[" + std::to_string(i) + "]",
                 [i](Settings& s, std::string_view v) { return Parse(v, s.DigiPathSlots[size_t(i)]); }});
  // Each path gives two entries, so "AltPaths[2].percent" sets the float and "AltPaths[2].name"
  // the string.
  for (int i = 0; i < AltPathCount; ++i) {
    const std::string base = "AltPaths[" + std::to_string(i) + "]";
    t.push_back({base + ".name",
                 [i](Settings& s, std::string_view v) { return Parse(v, s.AltPaths[size_t(i)].name); }});
    t.push_back({base + ".percent",
                 [i](Settings& s, std::string_view v) { return Parse(v, s.AltPaths[size_t(i)].percent); }});
  }
  const std::vector<Entry> rest = {
      Bind("PathLengthLimit", &Settings::PathLengthLimit),
      Bind("FadeMinutes", &Settings::FadeMinutes),
      Bind("PosFilterOn", &Settings::PosFilterOn),
      Bind("HfGateFilterOn", &Settings::HfGateFilterOn),
      Bind("JunkFilterOn", &Settings::JunkFilterOn),
      Bind("OtherFilterOn", &Settings::OtherFilterOn),
      Bind("UplinksOn", &Settings::UplinksOn),
      Bind("DeadReckoningOn", &Settings::DeadReckoningOn),
      Bind("LogOn", &Settings::LogOn),
      Bind("DailySaveOn", &Settings::DailySaveOn),
      Bind("SpecialMode", &Settings::SpecialMode),
      Bind("AltNetTo", &Settings::AltNetTo),
      Bind("LanMode", &Settings::LanMode),
      Bind("CompressedOn", &Settings::CompressedOn),
      Bind("GridFormatOn", &Settings::GridFormatOn),
      Bind("SpaceOn", &Settings::SpaceOn),
      Bind("AutoSpaceOn", &Settings::AutoSpaceOn),
      Bind("MscatterOn", &Settings::MscatterOn),
      Bind("MscatterDutyPct", &Settings::MscatterDutyPct),
      Bind("MscatterSector", &Settings::MscatterSector),
      Bind("CwSpeedWpm", &Settings::CwSpeedWpm),
      Bind("CwReadOn", &Settings::CwReadOn),
      Bind("PrinterLogMask", &Settings::PrinterLogMask),
      Bind("NetworkMode", &Settings::NetworkMode),
      Bind("NetworkPath", &Settings::NetworkPath),
      Bind("NetworkPeriod", &Settings::NetworkPeriod),
      Bind("MsgGroups", &Settings::MsgGroups),
      Bind("BlnGroups", &Settings::BlnGroups),
      Bind("OwnerText", &Settings::OwnerText),
      Bind("QueryText", &Settings::QueryText),
      Bind("HighTempLimit", &Settings::HighTempLimit),
      Bind("LowTempLimit", &Settings::LowTempLimit),
      Bind("RainLimitTenths", &Settings::RainLimitTenths),
      Bind("WindLimit", &Settings::WindLimit),
      Bind("WxAlarmRangeMiles", &Settings::WxAlarmRangeMiles),
      Bind("StreetArrowsOn", &Settings::StreetArrowsOn),
      Bind("StreetColorOn", &Settings::StreetColorOn),
      Bind("StreetSpeedOn", &Settings::StreetSpeedOn),
      Bind("StreetTextOn", &Settings::StreetTextOn),
      Bind("StreetMobilesOn", &Settings::StreetMobilesOn),
      Bind("NetworkedStations", &Settings::NetworkedStations),
      Bind("RemoteSwitchKey", &Settings::RemoteSwitchKey),
      Bind("PrinterTarget", &Settings::PrinterTarget),
  };
  t.insert(t.end(), rest.begin(), rest.end());
  return t;
}

// The table is built on the first call and kept until the program ends, so the reference stays
// valid for callers.
const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = MakeTable();
  return table;
}

}  // namespace

// Stores the value and nothing more: unlike the SETUP menu, it neither initialises the TNC nor
// redraws the status lines.
bool SetSettingByName(std::string_view name, std::string_view value) {
  const std::string wanted = text::UCase(text::Trim(name));
  for (const Entry& e : Table()) {
    // Both sides are upper-cased, so "tncbaud" finds "TncBaud". The first match decides, so names
    // must differ by more than case.
    if (text::UCase(e.name) != wanted) continue;
    // Parsing into a copy keeps G.set whole if the value is refused.
    Settings copy = G.set;
    if (!e.set(copy, value)) return false;
    G.set = std::move(copy);
    return true;
  }
  return false;
}

// Returns copies, so a caller may sort or change the list without touching the table.
std::vector<std::string> SettingNames() {
  std::vector<std::string> names;
  for (const Entry& e : Table()) names.push_back(e.name);
  return names;
}

}  // namespace kelm
