// The table of settings: every setting the station keeps, declared once with its name, where it
// stands in the 58-line configuration file (if it is saved there), and the values it may take. Its
// default is the initial value of its field in struct Settings. The configuration file's layout,
// the command line's --set, SettingNames and the menus' range checks are all taken from here.
// Called by: the configuration file (files/config), settings by name, the menus.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/settings.h"

namespace kelm {

// A setting's storage in one Settings object.
using SettingRef = std::variant<float*, int*, bool*, std::string*>;

// How a setting stands in the configuration file.
enum class FileForm {
  None,     // not saved
  Field,    // one comma-separated item of a field line
  Plain,    // a line of its own, taken whole
  MapList,  // the map list line: "MAPLIST." + the setting
  Beacon,   // the beacon line: the setting, then its label
  Named,    // a "Name=value" line after the fixed lines, written only when not at its default
};

// The values a number setting may take: from `min` to `max` (both left out when `open`), or
// exactly `offValue` when it has one (a setting switched off by 0, say).
struct SettingBounds {
  double min = 0, max = 0;
  bool open = false;
  std::optional<double> offValue;
  // What loading does with a value outside: clamp it into range, or keep the default (the menus
  // refuse such an answer).
  bool refuseOnLoad = false;
};

// Where a setting stands in the configuration file: its form, line 1..58 and item 0.. of a field
// line (line 0 for the forms without a fixed line).
struct FilePlace {
  FileForm form = FileForm::None;
  int line = 0, column = 0;
};

// One row of the table. Rows name only the fields that differ from these defaults.
struct SettingDef {
  std::string name;                   // as --set and SettingNames know it
  SettingRef (*ref)(Settings&, int);  // the field (the element `index` of an array field)
  int index = 0;
  FilePlace file = {};  // not saved unless given
  std::optional<SettingBounds> bounds = std::nullopt;
  bool byName = true;  // reachable by --set and listed by SettingNames
  // For a text setting with a form of its own: "" when `value` is one it may take, else why not.
  std::string (*check)(std::string_view value) = nullptr;
  bool secret = false;                // its value is never shown or written to a log in full (MaskedValue)
  std::string_view description = "";  // one line saying what the setting does, for a list of settings
  // Where the file keeps a setting that is not one of the table's places (the call, which is the
  // start of the own station's line), in words for a list of settings; "" for the others.
  std::string_view keptElsewhere = "";

  SettingRef Ref(Settings& s) const;
};

// Every setting, in the order of struct Settings (the order of SettingNames).
const std::vector<SettingDef>& SettingTable();
// The setting of a name, matched without regard to case; nullptr when none has it.
const SettingDef* FindSetting(std::string_view name);

// True when `value` is one `def` may take (always for a setting without bounds).
bool WithinBounds(const SettingDef& def, double value);
// The same by name (a name the table lacks accepts anything).
bool WithinBounds(std::string_view name, double value);
// "from 4 to 62 (or 0)": the values of a bounded setting, for messages.
std::string BoundsText(const SettingDef& def);

// A secret value as it may be shown: all but its last character replaced by "*" ("" stays "").
std::string MaskedValue(std::string_view value);
// The value of a setting as a message may show it: masked for a secret setting.
std::string ShownValue(const SettingDef& def, std::string_view value);

// Brings every number setting of `s` within its bounds after a load: a value outside is clamped or,
// for a setting the menus refuse such answers for, set back to its default; no number is left NaN
// or infinite.
void KeepSettingsInBounds(Settings& s);

}  // namespace kelm
