// Outgoing messages: composing a line, numbering and storing it, the message step that sends the
// oldest unacknowledged line of each addressee (NWS lines all at once) with a decaying retry
// period, erasing and deleting lines, the message page and its help page, and the countdowns of W.
// ComposeMessage, EraseOutgoing, KillOldestIncoming, ShowMessagePage, ShowMessageHelp and
// ShowTrafficLines are declared in message_commands.h; MessageStep, MessageLinesMidnight and
// SetMessageLineDue also in transmit/scheduler.h.
// Called by: the key dispatcher, the scheduler pass, the XMT menu, message reception, radiograms.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Pads a short text, appends "{" + `numberPrefix` + MessageNumber, schedules the line due now with
// period 8 and stores it as line OutgoingCount (the caller has counted the new line already).
void NumberAndStore(std::string line, std::string_view numberPrefix);
// One pass over the outgoing lines; `selector` "B" sends bulletins only.
void MessageStep(std::string_view selector);
// Removes the first acknowledged or LOG line; unless `automatic`, asks for a line number when
// there is none. True when a line was removed.
bool EraseOutgoing(bool automatic);
// Removes outgoing line `n` with its schedule.
void DeleteOutgoing(int n);
// W on the message page: the countdown of every outgoing line on its row.
void ShowMessageCountdowns();
// At midnight: lines 1 to 10 become due their period after midnight.
void MessageLinesMidnight();
// Makes outgoing line `lineNumber` due at `when`.
void SetMessageLineDue(int lineNumber, float when);
// The row of the message block's first line for the current counts (at least 1).
int MessagePageTopRow();

}  // namespace kelm
