// The message commands before the message pages are built: they do nothing.
#include "messaging/message_commands.h"

namespace kelm {

void ShowBulletinPage() {}
void EraseBulletins() {}
void ShowRadiogram(int, int) {}
void ComposeRadiogram() {}
void ComposeMessage(std::string_view) {}
void EraseOutgoing() {}
void KillOldestIncoming() {}
void ShowMessagePage() {}
void ShowMessageHelp() {}
void ShowTrafficLines() {}
void EnterBulletinGroups() {}
bool NewBulletinWaiting() {
  return false;
}

}  // namespace kelm
