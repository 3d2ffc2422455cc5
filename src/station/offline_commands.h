// The command-line commands that read a station directory without starting the station (no
// terminal, nothing written there): `kelm --export` (stations and tracks to GPX or KML) and
// `kelm --settings` (every setting with its value). Called by: main.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kelm {

// kelm --export gpx|kml [--dir DIR] [FILE ...] OUT: without FILEs the station directory's backup
// and track history files, else the files named; OUT "-" is standard output. Returns 0, 1 when
// OUT could not be written, 2 for a bad command line or an unreadable file (a line on `err`).
int RunExport(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// kelm --settings: every setting of the table with its value in the configuration file the station
// would read (the station directory `dir`, "" the default one, and the "/" switch text), the
// `sets` applied over it, its values, where it is saved and what it does; secrets masked. Returns
// 0, or 2 (a line on `err`) for a refused --set.
int RunSettingsList(const std::string& dir, const std::string& switchText,
                    const std::vector<std::pair<std::string, std::string>>& sets, std::FILE* out, std::FILE* err);

}  // namespace kelm
