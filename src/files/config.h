// The configuration file and the new-user setup. The file "\CFIG821." + extension in the station
// directory holds every saved setting, the own station line and the own status line as 58 lines of
// plain lines and comma-separated field lines, followed by a "Name=value" line for each setting that
// has no place in those lines and is not at its default (the network feed's); it is read once at
// start-up and written only by the save command, always whole and atomically. A missing or short file makes start-up ask the
// new-user questions. Called by: start-up (LoadConfig, NewUserSetup), the Alt-S save (SaveConfig).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/types.h"
#include "decode/decode_state.h"
#include "files/file_state.h"

namespace kelm {

// Reads the configuration file G.files.ConfigFileName; a missing file records error 53, a file that
// ends before its last line error 62 (what it holds is kept, the rest keeps its defaults).
void LoadConfig();
// The save command: asks the extension, then replaces the file; skipped after an error in this pass.
// A write that fails keeps the old file and says so on the question line.
void SaveConfig();
// Replaces the configuration file `name` with the current settings; false (with a message on the
// question line, the old file as it was) when the write failed. Also ends the new-user questions.
bool WriteConfigFile(const std::string& name);
// Replaces the configuration file `name` with `content` (atomically); false (with a message on the
// question line, the old file as it was) when the write failed.
bool WriteConfigText(const std::string& name, const std::string& content);
// The extension question of the save; sets G.files.ConfigFileName. False when it was cancelled with
// Esc (the name is as it was).
bool AskConfigExtension();
// The first-run questions: call sign, TNC port and type, clock, aux port and device. A setting
// named in `givenNames` was given on the command line (--set, already in place): its value is the
// default of its question and stays unless the operator answers otherwise, and the file written
// at the end holds the settings as they then are. Esc at any question cancels them all: the
// settings stay as they were and nothing is saved.
void NewUserSetup(const std::vector<std::string>& givenNames = {});

// The text of the configuration file for the current settings: 58 lines and the named lines, each
// ended by CR LF.
std::string ConfigFileText();

// ---- What the file holds and what the operator changed since
// Notes the settings and own lines the station runs with once start-up is done (and after a
// save): what start-up and --set put in place is no change of the operator's.
void NoteConfigAtStart();
// True when a setting (the map view aside, which the backup keeps) or the own lines changed since
// start-up or the last save of the file.
bool ConfigChangedSinceStart();
// On the way out: when ConfigChangedSinceStart, replaces the configuration file, with what the
// operator changed over what the file held (a --set value not changed in the run stays out of the
// file, as does the map view: the file keeps its own). True unless the write failed (the old file
// is then as it was and the question line says why).
bool SaveConfigOnQuit();
// Takes the settings from the lines of a configuration file and finishes the load (own time
// stamp, MyCall, own position). Records error 62 when there are fewer lines than the layout.
void ApplyConfigLines(const std::vector<std::string>& lines);

}  // namespace kelm
