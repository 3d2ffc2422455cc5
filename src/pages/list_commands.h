// The station commands of the list pages (Enter on a positions line or a latest-status line) and
// the Find command. Called by: the key dispatcher and the OPERATIONS menu.
#pragma once

namespace kelm {

void PositionCommands();
void StatusListCommands();
void FindCommand();

}  // namespace kelm
