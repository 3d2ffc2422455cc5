// State of the files subsystem: the named-save flag that makes the track history and the beacon
// log be written with logging off, what the last backup load skipped, and the replay's choices
// and controls. Reached as G.files; reset with the rest of the station.
#pragma once

#include <string>

#include "core/settings.h"

namespace kelm {

// The settings and own lines at one moment: as the configuration file holds them, or as the
// station ran with them once start-up was done.
struct ConfigSnapshot {
  Settings settings;
  std::string ownLine, statusLine;  // the own station line and the own status line
};

struct FileState {
  bool NamedSave = false;         // the save in progress goes to a file other than BACKUP.BK
  bool LastSaveFailed = false;    // the last backup save failed (the old file is as it was)
  int LastSkippedLines = 0;       // damaged lines the last backup load skipped
  std::string LastReplayName;     // the last replay file the operator chose, "" none
  std::string ReplayFileName;     // the completed name of the file to replay
  bool ReplayIsBackup = false;    // that file is a backup (its "p," records are replayed)
  float ReplayDelay = 0.4f;       // seconds between replayed reports
  bool ReplayPaused = false;      // the replay waits for P
  bool ReplayDotsOn = false;      // replayed reports leave a dot (D)
  int ReplayedLines = 0;          // reports the last replay showed
  std::string ConfigFileName = "\\CFIG821.KEL";  // configuration file of this run
  bool BackupReload = true;       // reload BACKUP.BK at start-up
  float LastNetworkTime = 0;      // time of the last network backup save or reload
  bool QuitRequested = false;     // the quit dialogue ended the program (the loop ends)
  bool ConfigInFile = false;      // the configuration file was read or written in this run
  ConfigSnapshot InFile;          // what the configuration file holds (when ConfigInFile)
  ConfigSnapshot AtStart;         // what start-up (or the last save) left: the operator changed the rest
};

}  // namespace kelm
