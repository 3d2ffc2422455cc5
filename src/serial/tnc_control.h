// TNC command and converse mode, initialisation from the init files, and the transmission of one
// packet. Called by: start-up, the scheduler, the message queue, the menus.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Initialises the TNC from its init file and the station's settings.
void InitTnc();
// Sends one packet text on radio port `port` (1 the main port, 2 the second port of a dual TNC).
void TransmitPacket(int port, std::string_view text);
// Puts the TNC back into its own state at exit.
void RestoreTnc();
// The hybrid single-port switch step of the main loop.
void HspStep();

}  // namespace kelm
