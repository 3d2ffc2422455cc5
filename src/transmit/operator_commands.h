// The transmit-side commands the operator's keys and menus reach: the CONTROLS and XMT menus, the
// network-control cycle, own position, status and object entry, the digipeater path commands and
// the game counters. Called by: the key dispatcher, the FILE/INPUT/OPERATIONS menus, the list commands.
#pragma once

#include <string>
#include <string_view>

#include "core/types.h"

namespace kelm {

// The CONTROLS menu; `answer` ends as the key chosen.
void ControlsMenu(std::string& answer);
void XmtMenu();
// Ctrl-N: switches the network-control cycle off, or on after asking its period.
void ToggleNetControl();
bool NetControlOn();
// The position line editor; true when the edit was accepted.
bool EditPositionLine(StationRow& line);
// The position entry on an 18-character position text, edited in place.
void EnterOwnPosition(std::string& positionText);
void EnterStatusText();
// Stores the own position as a new line of kind `kind` ("*" fixed, "+" own object).
void SavePositionAsObject(char kind);
void ToggleUplink(int index);
void ShowGameCounters();
void DigipathMenu();
void EnterNewPath();
// The path page: the digipeater paths and headers heard, only lines holding `search` when given.
void ShowPathPage(std::string_view search);
// The own position report is due now with the period `periodSecs`.
void RestartPositionBeacon(float periodSecs);

}  // namespace kelm
