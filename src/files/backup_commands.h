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
// The FILE menu's Replay: lists the track files and asks for one (or a backup, ".BK"); false when
// the question was cancelled with Esc.
bool ChooseReplayFile();
// Replays the file ChooseReplayFile chose on the map; false when it could not be replayed (the
// question line says why) or its question was cancelled. After a replay the caller runs the
// housekeeping tick the replay held up.
bool ReplayFile();
// Replays the track memory on the map (true: the housekeeping tick is due, as after ReplayFile).
bool ReplayMemory();
// Prints the names of the files matching a DOS pattern in columns from row `firstRow`.
void ListDirectory(std::string_view pattern, int firstRow);

}  // namespace kelm
