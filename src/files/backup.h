// Backup files: the whole learned state of the station (map view, status lines, headers, messages,
// station lines, the chronological list, the traffic ring and the activity counts) as one text
// file of tagged records, written whole and atomically and read back record by record. Also the
// file-name rules every file of this subsystem uses, and the quit dialogue that saves on the way
// out. Entry points: SaveBackup, ReloadBackup / AppendBackup (LoadBackup), QuitDialog (the Q key),
// DailyBackupName (the scheduler's midnight save). Called by: start-up, housekeeping (network
// sharing), the FILE menu, the scheduler, the quit key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelm {

// Completes a file name: a name with no "." at or after its third character gets "." + extension;
// then, unless it is rooted ("\" or "/" first, a drive "X:" or ".." in front), "directory\" goes
// in front. "BACKUP.BK" becomes "BAKS\BACKUP.BK"; "" stays "".
std::string CompleteFileName(std::string_view name, std::string_view directory, std::string_view extension);
// True for a name that is a full host path ("/..."): only such a name may leave the station directory.
bool IsFullPath(std::string_view name);
// The day, hour and minute of the local clock, «ddhhmm» (the default names of named saves).
std::string DayHourMinute();
// The daily backup's name: "BAKS\MN" + year (2 digits) + month + day.
std::string DailyBackupName();

// The backup file's text for the current state, every line ended by CR LF.
std::string BackupFileText();
// Takes the records of a backup file (its lines, without line ends) into the tables, in load or
// append mode, as LoadBackup does after opening the file. Returns the number of lines skipped as
// damaged (unknown tags, no tag, overlong or unreadable records, records beyond the tables).
int LoadBackupLines(const std::vector<std::string>& lines, bool appendMode);

// Reads the backup file G.diag.FileName (completed in BAKS with extension BK): `appendMode` adds
// to the stations held, otherwise the file replaces them. A missing file changes nothing.
void LoadBackup(bool appendMode);

// What became of a backup save that asked for its name.
enum class NamedSaveResult { Saved, Failed, Cancelled };
// Asks "Enter (N)ONE or filename if other than [proposed]", completes the answer (or the proposed
// name) in BAKS with extension BK, marks a name other than BACKUP.BK as a named save, and saves.
// Esc at the question saves nothing (Cancelled).
NamedSaveResult AskBackupNameAndSave(const std::string& proposed);

}  // namespace kelm
