// The message, bulletin and radiogram commands the operator's keys reach: the message page and
// its commands, the bulletin page, radiograms, the ring of traffic heard between other stations.
// Called by: the key dispatcher, the list commands, the INPUT menu.
#pragma once

#include <string_view>

namespace kelm {

void ShowBulletinPage();
void EraseBulletins();
// The radiogram view: `source` 1 the bulletins, 2 the incoming messages; `lineCount` 0 all.
void ShowRadiogram(int source, int lineCount);
void ComposeRadiogram();
// Composes a message: `command` "S" (send), "F2" (reply to the last one) or "H" (to the hooked station).
void ComposeMessage(std::string_view command);
void EraseOutgoing();
void KillOldestIncoming();
void ShowMessagePage();
void ShowMessageHelp();
// The ring of messages heard between other stations (the T key).
void ShowTrafficLines();
void EnterBulletinGroups();
// True while a new bulletin has not been looked at.
bool NewBulletinWaiting();

}  // namespace kelm
