// The NMEA log: every position sentence the handler takes, written as the station's call followed
// by the sentence, one per line, to "logs\NMEA" + part of the date. Called by: the GPS modes menu
// (toggle), the NMEA handler (lines), the quit dialogue (close).
#pragma once

#include <string_view>

namespace kelm {

// Opens the log when it is closed (replacing an old file of the same name), closes it when open.
void ToggleNmeaLog();
// Closes the log when it is open.
void CloseNmeaLog();
// Appends one line: `call9` followed directly by `sentence`.
void NmeaLogWrite(std::string_view call9, std::string_view sentence);

}  // namespace kelm
