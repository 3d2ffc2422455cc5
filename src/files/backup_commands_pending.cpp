// Backup and replay commands before they are built: nothing is chosen, loaded or replayed.
#include "files/backup_commands.h"

namespace kelm {

std::string ChooseBackupFile() {
  return "";
}
void AppendBackup(const std::string&) {}
void SaveNamedBackup() {}
void ChooseReplayFile() {}
void ReplayFile() {}
void ReplayMemory() {}

}  // namespace kelm
