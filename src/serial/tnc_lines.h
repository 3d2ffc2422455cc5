// Lines from the TNC: the line reader (also used by the command dialogue for the TNC's replies),
// the flush of command echoes, the receive step of the main loop, which reads one line and hands it
// up, and the view ring of the last lines. Called by: the main loop, start-up, the TNC command
// layer, the digipeater-path dialogs, the loop's receive step (the view ring).
#pragma once

#include <string>

namespace kelm {

// The next reply line from the TNC port without its CR, waiting up to `timeoutSeconds` for the CR
// or the TNC's prompt "cmd:" (a partial line is returned as it is when neither comes), after the
// gap a transmission left. Leading control characters are dropped, except a leading character of
// code 2. Also left in G.ser.RxLine.
std::string TncReadLine(double timeoutSeconds);
// One reply in command mode without waiting: true with `reply` when a line or the prompt "cmd:"
// is complete, or when `giveUp` (the reply's time is over) with what came.
bool TakeTncReply(bool giveUp, std::string& reply);
// Discards everything waiting on the TNC port after a short pause (echoes of commands).
void FlushTncInput();
// Discards what the TNC said to commands (echoes, prompts), keeping the monitor lines it heard
// meanwhile for the receive step: a dialogue that waited seconds for its turn would otherwise take
// every packet heard in that time with it.
void DropTncReplies();
// The main-loop step: reads one whole line from the TNC port (when bytes wait) and hands it to the
// loop's receive step (HeardLine, serial/handoffs.h), which cleans it and decodes it.
void ReceiveFromTnc();
// Keeps a received line longer than 2 characters in the view ring (the last 13 lines).
void KeepInViewRing(const std::string& line);

}  // namespace kelm
