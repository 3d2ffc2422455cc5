// The FILE and OPERATIONS menu items of backups and replay. Called by: the menus.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Lists the backups and asks which to reload: "BACKUP.BK" for B, the name as typed, "" for none.
std::string ChooseBackupFile();
// Loads a backup file on top of the stations already held.
void AppendBackup(const std::string& fileName);
// The FILE menu's Save: a backup under a name (default "BK" + ddhhmm + ".BK"), with the track
// history and the beacon log whatever the log switch.
void SaveNamedBackup();
// The FILE menu's Replay: lists the track files and asks for one (or a backup, ".BK").
void ChooseReplayFile();
// Replays the file ChooseReplayFile chose on the map.
void ReplayFile();
// Replays the track memory on the map.
void ReplayMemory();
// Prints the names of the files matching a DOS pattern in columns from row `firstRow`.
void ListDirectory(std::string_view pattern, int firstRow);

}  // namespace kelm
