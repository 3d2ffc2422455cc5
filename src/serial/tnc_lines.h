// Lines from the TNC: the line reader (also used by the command dialogue for the TNC's replies),
// the flush of command echoes, and the receive step of the main loop, which cleans one line, keeps
// it in the view ring and hands it on to the decoder. Called by: the main loop, start-up, the TNC
// command layer, the digipeater-path dialogs, the NMEA handler.
#pragma once

#include <string>

namespace kelm {

// The next reply line from the TNC port without its CR, waiting up to `timeoutSeconds` for the CR
// or the TNC's prompt "cmd:" (a partial line is returned as it is when neither comes), after the
// gap a transmission left. Leading control characters are dropped, except a leading character of
// code 2. Also left in G.rt.RxLine.
std::string TncReadLine(double timeoutSeconds);
// One reply in command mode without waiting: true with `reply` when a line or the prompt "cmd:"
// is complete, or when `giveUp` (the reply's time is over) with what came.
bool TakeTncReply(bool giveUp, std::string& reply);
// Discards everything waiting on the TNC port after a short pause (echoes of commands).
void FlushTncInput();
// The main-loop step: read one line, drop its LFs, keep it in the view ring, hand it on.
void ReceiveFromTnc();

// A diagnostic tap that sees every line just before it is handed on (benchmarks, port logs).
using RxLineTap = void (*)(const std::string& line);
void SetRxLineTap(RxLineTap tap);

}  // namespace kelm
