// Terminal mode: the screen and keyboard become a plain terminal on the TNC port or the aux port,
// with every other part of the station suspended, so the operator can set a TNC parameter by hand,
// hold a connected conversation or watch what a GPS or weather station sends. Entry points:
// TncTerminal, AuxTerminal, TerminalSetup. Called by: the OPERATIONS menu (COMM) and the decoder,
// when the TNC reports an incoming connection ("*** CONNECTED ...").
#pragma once

#include <string_view>

namespace kelm {

// Texts of terminal mode.
inline constexpr std::string_view SuspendedPrompt =
    "***  KELM is suspended.   Hit F8 to toggle HSP.   To restore   KELM, hit ESC  ***";
inline constexpr std::string_view AuxTerminalHint = "[ ***  Hit ESC to return to KELM *** ]";
inline constexpr std::string_view NoAuxDevice = "COMM port not activated for that device...";
inline constexpr std::string_view StillConnected = "YOU MAY BE STILL CONNECTED...";

// Terminal on the TNC port; `target` "T" the TNC, "G" (or "D") the TNC port with the hybrid
// switch on the GPS side; `message` the first text shown ("Entering CMD: mode...", or the
// connection report that started it). Ends with Esc, Alt-X (without the closing commands) or
// after the idle limit without keys (240 s on VHF, 360 s on HF).
void TncTerminal(std::string_view target, std::string_view message);
// Terminal on the aux port (GPS, weather station, DF unit); ends with Esc.
void AuxTerminal();
// Puts the TNC into a state fit for typing: command mode, flow control, echo; for an incoming
// connection back to converse mode, so typed text goes to the connected station.
void TerminalSetup(std::string_view message);

}  // namespace kelm
