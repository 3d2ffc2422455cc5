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

// One setting of each shape is written by name, then read back from G.set to show that the text
// reached the right field with the right type.
TEST(SettingsByName, SetsEveryKindOfField) {
  ResetStation();
  EXPECT_TRUE(SetSettingByName("MyCall", "N0CALL-7"));
  EXPECT_TRUE(SetSettingByName("othERfilterON", "0"));  // names ignore case
  // An on/off setting takes "-1" as on and "0" as off, while the same "-1" stays a number for
  // TncType below.
  EXPECT_TRUE(SetSettingByName("PosFilterOn", "-1"));
  EXPECT_TRUE(SetSettingByName("TncType", "-1"));
  EXPECT_TRUE(SetSettingByName("TimeZone", "5.5"));
  EXPECT_TRUE(SetSettingByName("ComDevices[2]", "/dev/ttyUSB0"));
  // Indexes count from 0, and 12 is the last one DigiPathSlots takes: the next test has [13]
  // refused.
  EXPECT_TRUE(SetSettingByName("DigiPathSlots[12]", "XX VIA WIDE2-2"));
  // An element that is itself a record needs the member after the bracket; name and percent are
  // set separately, one as text and one as a number.
  EXPECT_TRUE(SetSettingByName("AltPaths[1].name", "W3"));
  EXPECT_TRUE(SetSettingByName("AltPaths[1].percent", "25"));
  // An empty value is a legal text and must not be refused as a missing one.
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
  // The whole value has to be a number: "3x" is refused despite its leading digit, and "nan"
  // although float parsers commonly read it. An index past the end is refused like an unknown
  // name.
  for (const auto& b : bad) EXPECT_FALSE(SetSettingByName(b.name, b.value)) << b.name << "=" << b.value;
  // The refused "abc" and "3x" left nothing behind; a partly read "3x" would show here as 3.
  EXPECT_EQ(G.set.TncType, 0);
}

TEST(SettingsByName, EveryNameIsSettable) {
  for (const std::string& name : SettingNames()) {
    // Each name starts from a reset station, so no setting depends on one set before it.
    ResetStation();
    // Every field type accepts "1": text, on/off and numbers (a number setting whose range leaves
    // out 1 takes the lowest value of its range).
    const SettingDef* def = FindSetting(name);
    // The definition is dereferenced next, so a name without one has to end the test here.
    ASSERT_NE(def, nullptr) << name;
    // A text setting with a form of its own (a server address, a passcode) takes its empty value.
    const std::string value =
        def->check ? ""
        : WithinBounds(*def, 1) ? "1"
                                : text::NumBare(float(def->bounds->min + (def->bounds->open ? 1 : 0)));
    // For example, PathLengthLimit runs from 4 to 62, which leaves out 1, so it gets "4". With an
    // open range the minimum itself is refused, and the value tried is one above it.
    EXPECT_TRUE(SetSettingByName(name, value)) << name << "=" << value;
  }
  // A lower limit rather than an exact count, so that new settings can be added without touching
  // this test.
  EXPECT_GE(SettingNames().size(), 130u);
}

// The wording of a range tells whether its ends belong to it: "from 4 to 62" takes 62, whereas
// "between -12 and 12" refuses 12. The zero of PathLengthLimit is a separate value below its
// range.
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
      {"NoSuchSetting", "1", false, "no such setting (kelm --settings lists them all)"},
      {"PathLenghtLimit", "30", false,
       "no such setting; did you mean PathLengthLimit? (kelm --settings lists them all)"},
      {"TncType", "abc", false, "not a value TncType can take"},
  };
  for (const auto& c : cases) {
    ResetStation();
    const Settings before = G.set;
    std::string problem;
    EXPECT_EQ(SetSettingByName(c.name, c.value, &problem), c.accepted) << c.name << "=" << c.value;
    // An accepted value must leave the reason empty, so this comparison covers both outcomes.
    EXPECT_EQ(problem, c.problem) << c.name << "=" << c.value;
    if (!c.accepted) {
      // A refused value must not be stored, not even clamped: after "63" the limit is still what
      // it was before the call.
      EXPECT_EQ(G.set.PathLengthLimit, before.PathLengthLimit);
      EXPECT_EQ(G.set.CenterLat, before.CenterLat);
    }
  }
}

TEST(SettingTable, EachSettingOnceAndEachPlaceOfTheFileOnce) {
  std::set<std::string> names;
  std::set<std::pair<int, int>> places;
  for (const SettingDef& d : SettingTable()) {
    // Names are compared in capitals because the lookup ignores case; two names differing only in
    // case could not be told apart.
    EXPECT_TRUE(names.insert(text::UCase(d.name)).second) << d.name << " declared twice";
    if (d.file.form == FileForm::None || d.file.form == FileForm::Named) continue;  // no fixed place
    EXPECT_GE(d.file.line, 3) << d.name;  // lines 1 and 2 are the own station and status lines
    EXPECT_LE(d.file.line, 58) << d.name;
    // A place is the pair of line and column, so settings may share a line but not an item in it;
    // insert reports false for a pair already present.
    EXPECT_TRUE(places.insert({d.file.line, d.file.column}).second)
        << d.name << " shares its place in the file";
  }
  for (const SettingDef& d : SettingTable())
    if (d.bounds) {
      Settings defaults;
      // Ref points into the Settings object handed to it, so this reads the untouched defaults and
      // not G.set. A setting with bounds has to be a float or an int, since std::get throws for
      // another type.
      const SettingRef ref = d.Ref(defaults);
      const double v =
          std::holds_alternative<float*>(ref) ? double(*std::get<float*>(ref)) : double(*std::get<int*>(ref));
      EXPECT_TRUE(WithinBounds(d, v)) << d.name << "'s default lies outside its own range";
    }
}

// Three outcomes are told apart: a finite value beyond a closed range moves to the nearest end, a
// value that is not finite goes back to the default, and so does one the menus refuse.
TEST(SettingTable, LoadedValuesAreClampedOrRefusedAndNeverLeftNaN) {
  Settings s;
  s.CenterLat = 1e10f;
  s.CenterLon = -std::numeric_limits<float>::infinity();
  s.ViewRange = std::numeric_limits<float>::quiet_NaN();
  s.MapPresetRange[3] = 1e30f;
  // Outside the range but not the permitted 0, so it rises to the minimum of 4.
  s.PathLengthLimit = 1;
  s.TimeZone = 13;      // the menus refuse it: back to the default
  s.MapOffsetX = 2500;  // likewise
  s.MscatterSector = 9;
  s.LabelFormat = 12345;  // no range: left alone
  KeepSettingsInBounds(s);
  // A second, untouched object supplies the defaults, so the expectations follow when a default is
  // changed.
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

TEST(SettingsByName, AMisspeltNameGetsTheNearestNames) {
  const struct {
    const char* typed;
    std::vector<std::string> nearest;
  } cases[] = {
      {"TncBuad", {"TncBaud"}},                     // two letters swapped
      {"tncbaud", {"TncBaud"}},                     // the case alone: found as it is, nearest itself
      {"MyCal", {"MyCall"}},                        // one left out
      {"PathLengthLimt", {"PathLengthLimit"}},      // one left out of a long name
      {"baud", {"TncBaud", "AuxBaud"}},             // a part of the names
      {"FeedPass", {"FeedPasscode"}},
      {"ColorOn", {"ColourOn", "StreetColorOn"}},  // nearest first
      {"Zzzzzz", {}},                               // nothing near
      {"", {}},
  };
  // Whole vectors are compared, so the order of the suggestions counts as well as their number.
  for (const auto& c : cases) EXPECT_EQ(NearestSettingNames(c.typed), c.nearest) << c.typed;
  // Never more than three, and only names --set takes (the saved map views are not).
  EXPECT_LE(NearestSettingNames("Street").size(), 3u);
  // The name is spelt exactly as it stands in the table, so only the rule on settable names can
  // keep it out.
  for (const std::string& n : NearestSettingNames("MapPresetLat[3]")) EXPECT_NE(n, "MapPresetLat[3]");
}

// Lines of the list: "Name=value", then two indented lines.
std::vector<std::string> ListLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    // Stepping past the line feed means that a text ending in one gives no empty last line, which
    // would upset the count of three lines a row.
    at = end + 1;
  }
  return lines;
}

TEST(SettingsList, EveryRowOfTheTableWithItsValueFormPlaceAndWhatItDoes) {
  ResetStation();
  // These three values are set by hand because the exact texts at the end of the test look for
  // them.
  G.set.FeedPasscode = "12345";
  G.set.PathLengthLimit = 30;
  G.set.UnprotoPath = " VIA WIDE1-1,WIDE2-1";
  const std::vector<std::string> lines = ListLines(SettingsListText(G.set));
  const std::vector<SettingDef>& table = SettingTable();
  // The loop indexes up to i * 3 + 2, so a wrong count has to stop the test before it reads past
  // the end.
  ASSERT_EQ(lines.size(), table.size() * 3) << "three lines for each row of the table";
  for (size_t i = 0; i < table.size(); ++i) {
    const SettingDef& d = table[i];
    const std::string& first = lines[i * 3];
    EXPECT_EQ(first.substr(0, d.name.size() + 1), d.name + "=") << "the rows in the table's order";
    EXPECT_EQ(lines[i * 3 + 1].substr(0, 4), "    ") << d.name;
    EXPECT_GT(lines[i * 3 + 2].size(), 12u) << d.name << " has no description in the table of settings";
    // Both directions are checked at once: the words must appear for a row that cannot be set by
    // name, and must be absent for one that can.
    EXPECT_EQ(lines[i * 3 + 1].find("not settable") != std::string::npos, !d.byName) << d.name;
    const std::string& form = lines[i * 3 + 1];
    if (d.bounds) {
      EXPECT_NE(form.find(BoundsText(d)), std::string::npos) << d.name;
    }
    if (d.file.form == FileForm::None) {
      // A setting without a place in the file must say where it is kept instead, or else that it
      // is not saved.
      EXPECT_NE(form.find(d.keptElsewhere.empty() ? "not saved" : d.keptElsewhere), std::string::npos) << d.name;
    }
    if (d.file.form == FileForm::Field) {
      // The table counts columns from 0 and the list counts items from 1: PathLengthLimit, shown
      // as item 3, has column 2.
      const std::string place = "line " + std::to_string(d.file.line) + ", item " + std::to_string(d.file.column + 1);
      EXPECT_NE(form.find(place), std::string::npos) << d.name;
    }
    // What the list shows, --set takes back unchanged (a secret aside: it is masked).
    if (!d.byName || d.secret) continue;
    // G.set is put back after each row, so that setting one row cannot alter the list taken again
    // below.
    Settings copy = G.set;
    const std::string value = first.substr(d.name.size() + 1);
    EXPECT_TRUE(SetSettingByName(d.name, value)) << first;
    G.set = copy;
  }
  const std::string all = SettingsListText(G.set);
  // Only the last character of the passcode is shown. The search after it covers the whole list,
  // so the passcode may not turn up in another row either.
  EXPECT_NE(all.find("FeedPasscode=****5\n"), std::string::npos);
  EXPECT_EQ(all.find("12345"), std::string::npos) << "the passcode never in the clear";
  EXPECT_NE(all.find("PathLengthLimit=30\n    from 4 to 62 (or 0); saved in line 35, item 3\n"), std::string::npos);
  // The value starts right after the equals sign, and its leading blank is part of it; trimming it
  // would change the path when the line is given back.
  EXPECT_NE(all.find("UnprotoPath= VIA WIDE1-1,WIDE2-1\n    a text; saved in line 9\n"), std::string::npos);
  EXPECT_NE(all.find("\n    a text; saved in line 1, columns 1 to 9"), std::string::npos) << "the call is saved";
  EXPECT_NE(all.find("FeedServer=\n    HOST:PORT"), std::string::npos) << "a form of its own, in words";
  EXPECT_NE(all.find("ColourOn=on\n    on or off; saved as a line ColourOn=value"), std::string::npos);
}

}  // namespace
}  // namespace kelm
