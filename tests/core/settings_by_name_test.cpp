// Settings by name: every kind of field, array elements, and refused names and values.
#include "core/settings_by_name.h"

#include <gtest/gtest.h>

#include "core/state.h"

namespace kelm {
namespace {

// Writes settings from text: a name picks a field of G.set, and the value is converted to that
// field's type. The return value says whether both were accepted. ResetStation comes first because
// G outlives a single test and the checks rely on the default values. SettingNames supplies the
// names for the sweep over all fields.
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
  // Empty text is a valid value for a text field, whereas an empty name is refused below.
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
  // Numbers must be used up completely, so "3x" is not read as 3, and "nan" is refused for a
  // fraction. The indexes are one past the end: slots run from 0 to 12 and devices from 0 to 3.
  const struct {
    const char *name, *value;
  } bad[] = {{"NoSuchSetting", "1"}, {"TncType", "abc"},         {"TncType", "3x"},      {"TimeZone", "nan"},
             {"GpsOn", "maybe"},     {"DigiPathSlots[13]", "x"}, {"ComDevices[4]", "x"}, {"", "1"}};
  for (const auto& b : bad) EXPECT_FALSE(SetSettingByName(b.name, b.value)) << b.name << "=" << b.value;
  EXPECT_EQ(G.set.TncType, 0);
}

TEST(SettingsByName, EveryNameIsSettable) {
  for (const std::string& name : SettingNames()) {
    // Each name starts from fresh defaults, so one setting can't influence the next.
    ResetStation();
    // Every field type accepts "1": text, on/off and numbers.
    EXPECT_TRUE(SetSettingByName(name, "1")) << name;
  }
  // Without a minimum count an empty list would pass the loop unnoticed.
  EXPECT_GE(SettingNames().size(), 130u);
}

}  // namespace
}  // namespace kelm
