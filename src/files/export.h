// Stations and tracks out to the formats map programs read: GPX 1.1 (waypoints and tracks) and
// KML 2.2 (placemarks, and tracks as timed gx:Track elements). The stations come from station rows
// (the running table, or the "p," records of backups), the tracks from track rows (the track
// history files in HSTS and the track memory), one track per station in time order. Positions
// are degrees (east and north positive), heights metres, times UTC; every text heard on the air is
// made safe for XML. Entry points: ExportDocument, StationDirectoryExport, RunningStationExport,
// ExportFromFiles, ExportMenuItem (the FILE menu). Called by: the FILE menu, `kelm --export`.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelm {

enum class ExportFormat { Gpx, Kml };
// "gpx" or "kml", in any case; nullopt for anything else.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

struct ExportPoint {
  double time = NAN;       // seconds since the epoch, UTC; NaN when the row's stamp tells no time
  double lat = 0, lon = 0;  // degrees, north and east positive
  double metres = NAN;      // height above sea level, NaN when the row gives none
};
struct ExportStation {
  std::string call, symbol, comment;  // the symbol's name (or its two characters when it has none)
  ExportPoint at;                     // where and when it was last heard
};
struct ExportTrack {
  std::string call;
  std::vector<ExportPoint> points;  // in time order, each once
};
struct ExportSet {
  std::vector<ExportStation> stations;  // one per call, the latest report kept
  std::vector<ExportTrack> tracks;      // in the order the calls were first met
};

// The moment of a row's 7-character time stamp: «ddhhmmz» (UTC day, hour, minute), «hhmmssh»
// (UTC), «ddhhmm/» or «ddhhmm » (local: UTC + `timeZone` hours). The stamp carries no month or
// year: it is the latest such moment not more than a day (an hour for «hhmmssh») after
// `reference`, the time the row was written. NaN for a stamp that is no time.
double StampTime(std::string_view stamp, double reference, float timeZone);

// Adds a station row (a killed object, or a row without a position, adds nothing); a call met
// before keeps the later of the two reports.
void AddStationRow(ExportSet& set, std::string_view row, double reference, float timeZone);
// Adds a track row to its station's track (a point without a time or a position adds nothing).
void AddTrackRow(ExportSet& set, std::string_view row, double reference, float timeZone);
// Sorts every track by time and drops the points met twice (the same time and position).
void FinishTracks(ExportSet& set);

// What the station directory holds: the stations of BAKS\BACKUP.BK and the tracks of every
// HSTS\*.HST file, each file's stamps read against its modification time.
ExportSet StationDirectoryExport();
// The running station: the stations of the table, the tracks of every HSTS\*.HST file and of the
// track memory (read against the clock).
ExportSet RunningStationExport();
// The stations and tracks of the files named (host paths): a backup (a file of tagged records,
// such as a .BK file) gives its stations, any other file is a track history. "" or why a file
// could not be read.
std::string ExportFromFiles(const std::vector<std::string>& hostPaths, ExportSet& set);

// The whole GPX or KML document, UTF-8, every line ended by LF. `creator` names the program.
std::string ExportDocument(const ExportSet& set, ExportFormat format, std::string_view creator);

// Text for XML element content or an attribute: "&", "<", ">", quotes escaped; control characters
// (below 32 and 127, and 128-159 unless part of a UTF-8 character) dropped, tabs made blanks; a
// byte that is not part of valid UTF-8 taken as the Latin-1 character it is; so the result is
// valid UTF-8 holding only characters XML 1.0 allows.
std::string XmlText(std::string_view text);

// The FILE menu's eXport: asks GPX or KML and a file name (completed with its extension in the
// station directory, or a full path) and writes the running station's stations and tracks there.
void ExportMenuItem();

}  // namespace kelm
