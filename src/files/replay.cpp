// Replay of track history, backups and the track memory on the map (see backup_commands.h).
#include "files/backup_commands.h"

namespace kelm {

void ChooseReplayFile() {}
void ReplayFile() {}
void ReplayMemory() {}

}  // namespace kelm
