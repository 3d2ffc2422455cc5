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
// code 2. Also left in G.ser.RxLine. A monitor line among the replies is no reply: it is set aside
// for the receive step, and so is the start of one that has not ended when the time is over.
std::string TncReadLine(double timeoutSeconds);
// One reply in command mode without waiting: true with `reply` when a line or the prompt "cmd:"
// is complete, or when `giveUp` (the reply's time is over) with what came (monitor lines as above).
bool TakeTncReply(bool giveUp, std::string& reply);
// After a short pause, drops what the TNC said to commands (DropTncReplies).
void FlushTncInput();
// Discards what the TNC said to commands (echoes, prompts), keeping the monitor lines it heard
// meanwhile for the receive step: a dialogue that waited seconds for its turn would otherwise take
// every packet heard in that time with it.
void DropTncReplies();
// The main-loop step: hands every whole line the TNC port has received to the loop's receive step
// (HeardLine, serial/handoffs.h), which cleans and decodes it, within a budget of lines and time per
// pass (the rest waits for the next pass). A line without its CR is taken as it is after a second.
// While a TNC job has the TNC in command mode, only the monitor lines are taken: the rest are the
// job's replies. Never waits.
void ReceiveFromTnc();
// Seconds until ReceiveFromTnc has work: 0 while lines wait, the time left of a line waiting for its
// CR, a day when there is nothing.
double TncSecondsToNextLine();
// Keeps a received line longer than 2 characters in the view ring (the last 13 lines).
void KeepInViewRing(const std::string& line);

}  // namespace kelm
