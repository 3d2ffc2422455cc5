// The FILE and OPERATIONS menu items of backups and replay. Called by: the menus.
#pragma once

#include <string>

namespace kelm {

// Lists the backups and asks which to reload: "BACKUP.BK" for B, "" for none.
std::string ChooseBackupFile();
// Loads a backup file on top of the stations already held.
void AppendBackup(const std::string& fileName);
void SaveNamedBackup();
void ChooseReplayFile();
void ReplayFile();
// Replays the track memory on the map.
void ReplayMemory();

}  // namespace kelm
