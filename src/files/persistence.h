// Configuration file, new-user setup, backup files, beacon log and the quit dialogue.
// Called by: start-up, housekeeping, the quit key.
#pragma once

#include <string>

#include "files/config.h"

namespace kelm {

// Saves and reloads a backup file.
void SaveBackup(const std::string& fileName);
void ReloadBackup(const std::string& fileName);
// Writes the beacon log.
void WriteBeaconLog();
// The quit dialogue; sets G.rt.QuitRequested when the station is to end.
void QuitDialog();

}  // namespace kelm
