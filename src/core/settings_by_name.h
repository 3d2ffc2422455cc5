// Settings by name: sets any field of the operator's settings (G.set) from text, for the command
// line's --set NAME=VALUE of the station and of the batch decoder. Names and ranges come from the
// table of settings (core/setting_table.h); names are the field names of struct Settings, matched
// without regard to case; array elements are NAME[i] with the array's own index (ComDevices[0] is COM1:, DigiPathSlots[1]..[12], AltPaths[i].name / AltPaths[i].percent).
// On/off settings take -1, 1, 0, true, false, on, off, yes or no. Called by: main, the batch decoder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/setting_table.h"
#include "core/settings.h"

namespace kelm {

// Sets the named setting; false (and nothing changed) for an unknown name, a value that does not
// read as the setting's type, or one outside the setting's range. `problem` then receives a plain
// text of why ("PathLengthLimit must be from 4 to 62 (or 0)").
bool SetSettingByName(std::string_view name, std::string_view value, std::string* problem = nullptr);
// Every name SetSettingByName accepts, in the order of struct Settings.
std::vector<std::string> SettingNames();
// The names SetSettingByName accepts that come nearest to a name it does not know, nearest first
// (at most three; none when nothing comes near): a name with a letter or two wrong, missing or
// swapped, or one that holds the name given ("baud": TncBaud, AuxBaud).
std::vector<std::string> NearestSettingNames(std::string_view name);
// A setting's value in `s` as --set takes it back ("on"/"off" for a switch), a secret masked.
std::string SettingValueText(const SettingDef& def, Settings& s);
// Every row of the table of settings with its value in `s`, for kelm --settings: a line
// "Name=value" (a secret masked), then, indented, the values it may take and where the
// configuration file keeps it, and what it does.
std::string SettingsListText(Settings& s);

}  // namespace kelm
