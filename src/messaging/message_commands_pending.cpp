// Bulletin and radiogram routines before they are built: nothing is filed or shown.
#include "messaging/bulletins.h"
#include "messaging/message_commands.h"
#include "messaging/radiograms.h"

namespace kelm {

void ShowBulletinPage() {}
void EraseBulletins() {}
void ShowRadiogram(int, int) {}
void ComposeRadiogram() {}
void EnterBulletinGroups() {}
bool NewBulletinWaiting() {
  return false;
}
void FileBulletin(std::string_view, int, std::string_view, std::string_view) {}
void AutoReceipt() {}

}  // namespace kelm
