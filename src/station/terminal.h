// Terminal mode: the screen and keyboard become a plain terminal on the TNC port or the aux port,
// with every other part of the station suspended, so the operator can set a TNC parameter by hand,
// hold a connected conversation or watch what a GPS or weather station sends. Entry points:
// TncTerminal, AuxTerminal, TerminalSetup. Called by: the OPERATIONS menu (COMM) and the decoder,
// when the TNC reports an incoming connection ("*** CONNECTED ...", through decode/handoffs.h).
#pragma once

#include <string_view>

#include "decode/handoffs.h"

namespace kelm {

// Texts of terminal mode.
inline constexpr std::string_view SuspendedPrompt =
    "***  KELM is suspended.   Hit F8 to toggle HSP.   To restore   KELM, hit ESC  ***";
inline constexpr std::string_view AuxTerminalHint = "[ ***  Hit ESC to return to KELM *** ]";
inline constexpr std::string_view NoAuxDevice = "COMM port not activated for that device...";
inline constexpr std::string_view StillConnected = "YOU MAY BE STILL CONNECTED...";

// TncTerminal: see decode/handoffs.h (an incoming connection report opens it).
// Terminal on the aux port (GPS, weather station, DF unit); ends with Esc.
void AuxTerminal();
// Puts the TNC into a state fit for typing: command mode, flow control, echo; for an incoming
// connection back to converse mode, so typed text goes to the connected station.
void TerminalSetup(std::string_view message);

}  // namespace kelm
