// The transmit-side operator commands before they are built: they do nothing.
#include "transmit/operator_commands.h"

namespace kelm {

void ControlsMenu(std::string& answer) {
  answer.clear();
}
void XmtMenu() {}
void ToggleNetControl() {}
bool NetControlOn() {
  return false;
}
bool EditPositionLine(StationRow&) {
  return false;
}
void EnterOwnPosition(std::string&) {}
void EnterStatusText() {}
void SavePositionAsObject(char) {}
void ToggleUplink(int) {}
void ShowGameCounters() {}
void DigipathMenu() {}
void EnterNewPath() {}
void ShowPathPage(std::string_view) {}
void RestartPositionBeacon(float) {}

}  // namespace kelm
