// Settings by name: every kind of field, array elements, and refused names and values.
#include "core/settings_by_name.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "core/setting_table.h"
#include "core/state.h"
#include "text/text.h"

namespace kelm {
namespace {

TEST(SettingsByName, SetsEveryKindOfField) {
  ResetStation();
  EXPECT_TRUE(SetSettingByName("MyCall", "N0CALL-7"));
  EXPECT_TRUE(SetSettingByName("othERfilterON", "0"));  // names ignore case
  EXPECT_TRUE(SetSettingByName("PosFilterOn", "-1"));
  EXPECT_TRUE(SetSettingByName("TncType", "-1"));
  EXPECT_TRUE(SetSettingByName("TimeZone", "5.5"));
  EXPECT_TRUE(SetSettingByName("ComDevices[2]", "/dev/ttyUSB0"));
  EXPECT_TRUE(SetSettingByName("DigiPathSlots[12]", "XX VIA WIDE2-2"));
  EXPECT_TRUE(SetSettingByName("AltPaths[1].name", "W3"));
  EXPECT_TRUE(SetSettingByName("AltPaths[1].percent", "25"));
  EXPECT_TRUE(SetSettingByName("AltNetTo", ""));
  EXPECT_EQ(G.set.MyCall, "N0CALL-7");
  EXPECT_FALSE(G.set.OtherFilterOn);
  EXPECT_TRUE(G.set.PosFilterOn);
  EXPECT_EQ(G.set.TncType, -1);
  EXPECT_FLOAT_EQ(G.set.TimeZone, 5.5f);
  EXPECT_EQ(G.set.ComDevices[2], "/dev/ttyUSB0");
  EXPECT_EQ(G.set.DigiPathSlots[12], "XX VIA WIDE2-2");
  EXPECT_EQ(G.set.AltPaths[1].name, "W3");
  EXPECT_FLOAT_EQ(G.set.AltPaths[1].percent, 25);
}

TEST(SettingsByName, RefusesUnknownNamesAndBadValues) {
  ResetStation();
  const struct {
    const char *name, *value;
  } bad[] = {{"NoSuchSetting", "1"}, {"TncType", "abc"},         {"TncType", "3x"},      {"TimeZone", "nan"},
             {"GpsOn", "maybe"},     {"DigiPathSlots[13]", "x"}, {"ComDevices[4]", "x"}, {"", "1"}};
  for (const auto& b : bad) EXPECT_FALSE(SetSettingByName(b.name, b.value)) << b.name << "=" << b.value;
  EXPECT_EQ(G.set.TncType, 0);
}

TEST(SettingsByName, EveryNameIsSettable) {
  for (const std::string& name : SettingNames()) {
    ResetStation();
    // Every field type accepts "1": text, on/off and numbers (a number setting whose range leaves
    // out 1 takes the lowest value of its range).
    const SettingDef* def = FindSetting(name);
    ASSERT_NE(def, nullptr) << name;
    // A text setting with a form of its own (a server address, a passcode) takes its empty value.
    const std::string value =
        def->check ? ""
        : WithinBounds(*def, 1) ? "1"
                                : text::NumBare(float(def->bounds->min + (def->bounds->open ? 1 : 0)));
    EXPECT_TRUE(SetSettingByName(name, value)) << name << "=" << value;
  }
  EXPECT_GE(SettingNames().size(), 130u);
}

TEST(SettingsByName, RefusesValuesOutsideTheRangeWithAPlainReason) {
  const struct {
    const char *name, *value;
    bool accepted;
    const char* problem;
  } cases[] = {
      {"PathLengthLimit", "1", false, "PathLengthLimit must be from 4 to 62 (or 0)"},
      {"PathLengthLimit", "63", false, "PathLengthLimit must be from 4 to 62 (or 0)"},
      {"PathLengthLimit", "0", true, ""},  // no limit
      {"PathLengthLimit", "62", true, ""},
      {"TimeZone", "12", false, "TimeZone must be between -12 and 12"},
      {"TimeZone", "-11.5", true, ""},
      {"CenterLat", "1e10", false, "CenterLat must be from -90 to 90"},
      {"CenterLon", "-180", true, ""},
      {"ViewRange", "0", false, "ViewRange must be from .03125 to 8192"},
      {"KissTxDelay", "256", false, "KissTxDelay must be from -1 to 255"},
      {"PrinterLogMask", "127", true, ""},
      {"NoSuchSetting", "1", false, "no such setting"},
      {"TncType", "abc", false, "not a value TncType can take"},
  };
  for (const auto& c : cases) {
    ResetStation();
    const Settings before = G.set;
    std::string problem;
    EXPECT_EQ(SetSettingByName(c.name, c.value, &problem), c.accepted) << c.name << "=" << c.value;
    EXPECT_EQ(problem, c.problem) << c.name << "=" << c.value;
    if (!c.accepted) {
      EXPECT_EQ(G.set.PathLengthLimit, before.PathLengthLimit);
      EXPECT_EQ(G.set.CenterLat, before.CenterLat);
    }
  }
}

TEST(SettingTable, EachSettingOnceAndEachPlaceOfTheFileOnce) {
  std::set<std::string> names;
  std::set<std::pair<int, int>> places;
  for (const SettingDef& d : SettingTable()) {
    EXPECT_TRUE(names.insert(text::UCase(d.name)).second) << d.name << " declared twice";
    if (d.file.form == FileForm::None || d.file.form == FileForm::Named) continue;  // no fixed place
    EXPECT_GE(d.file.line, 3) << d.name;  // lines 1 and 2 are the own station and status lines
    EXPECT_LE(d.file.line, 58) << d.name;
    EXPECT_TRUE(places.insert({d.file.line, d.file.column}).second)
        << d.name << " shares its place in the file";
  }
  for (const SettingDef& d : SettingTable())
    if (d.bounds) {
      Settings defaults;
      const SettingRef ref = d.Ref(defaults);
      const double v =
          std::holds_alternative<float*>(ref) ? double(*std::get<float*>(ref)) : double(*std::get<int*>(ref));
      EXPECT_TRUE(WithinBounds(d, v)) << d.name << "'s default lies outside its own range";
    }
}

TEST(SettingTable, LoadedValuesAreClampedOrRefusedAndNeverLeftNaN) {
  Settings s;
  s.CenterLat = 1e10f;
  s.CenterLon = -std::numeric_limits<float>::infinity();
  s.ViewRange = std::numeric_limits<float>::quiet_NaN();
  s.MapPresetRange[3] = 1e30f;
  s.PathLengthLimit = 1;
  s.TimeZone = 13;      // the menus refuse it: back to the default
  s.MapOffsetX = 2500;  // likewise
  s.MscatterSector = 9;
  s.LabelFormat = 12345;  // no range: left alone
  KeepSettingsInBounds(s);
  const Settings d;
  EXPECT_EQ(s.CenterLat, 90);
  EXPECT_EQ(s.CenterLon, d.CenterLon);
  EXPECT_EQ(s.ViewRange, d.ViewRange);
  EXPECT_EQ(s.MapPresetRange[3], 8192);
  EXPECT_EQ(s.PathLengthLimit, 4);
  EXPECT_EQ(s.TimeZone, d.TimeZone);
  EXPECT_EQ(s.MapOffsetX, 0);
  EXPECT_EQ(s.MscatterSector, 4);
  EXPECT_EQ(s.LabelFormat, 12345);
}

}  // namespace
}  // namespace kelm
