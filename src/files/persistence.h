// Backup files, the beacon log and the quit dialogue as the rest of the station calls them (the
// units are files/backup.cpp and files/tracks.cpp). Called by: start-up (the reload), housekeeping
// (network sharing, the beacon log), the scheduler (the daily save), the FILE menu, the quit key.
#pragma once

#include <string>

#include "files/config.h"
#include "files/file_state.h"

namespace kelm {

// Writes the backup file `fileName` as given (a DOS name in the station directory, or a full path);
// "BAKS\NONE.BK" writes nothing. Then the track history and the beacon log. A failed write keeps
// the old file and says so on the question line (G.files.LastSaveFailed).
void SaveBackup(const std::string& fileName);
// Replaces the tables with the backup `fileName` (completed in BAKS with extension BK).
void ReloadBackup(const std::string& fileName);
// The network backup's name, the same for the master that saves it and a slave that reloads it:
// NetworkPath + "BACKUP.BK", in the station directory's root when the path is not rooted.
std::string NetworkBackupName();
// Writes the beacon log (the chronological list) to a dated file when logging is on or the save is
// a named one.
void WriteBeaconLog();
// The quit dialogue; sets G.files.QuitRequested when the station is to end.
void QuitDialog();

}  // namespace kelm
