// File routines called before the configuration and backup files are built.
#include "files/persistence.h"

#include "core/prompts.h"
#include "core/state.h"

namespace kelm {

void SaveBackup(const std::string&) {}
void ReloadBackup(const std::string&) {}
void WriteBeaconLog() {}

// Until the backup files exist the dialogue knows only leaving without saving (Esc) and resuming.
void QuitDialog() {
  std::string key;
  AskKey(key, "Quit with changes, eXit and save, ESC with no saves, any key to resume");
  if (key == "\x1b") G.rt.QuitRequested = true;
}

}  // namespace kelm
