// The two serial ports: the TNC port and the aux port (GPS, weather station, DF unit). Opens them
// by name (COM1:-COM4: through a setting, a device path, a network address, NONE), and gives the
// station byte access, line reads and the modem lines. Called by: start-up, the main loop, the TNC
// command layer, the aux-device readers.
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// Opens the TNC and aux ports named in the settings (start-up).
void OpenPorts();
// Bytes waiting on the TNC port / aux port (0 when the port is not open).
int TncBytesWaiting();
int AuxBytesWaiting();
// Every byte waiting on the aux port, removed.
std::string AuxReadAll();
// One line from the aux port, waiting up to `timeoutSeconds` for its end.
std::string AuxReadLine(double timeoutSeconds);
// Writes to the TNC port (through the error handler).
void TncWrite(std::string_view bytes);
// True when the TNC port's DSR line is low.
bool DsrLow();
// Paces TNC output: waits `seconds` while the ports keep buffering.
void TncPace(double seconds);
// Puts the port table back as it was found (nothing to act on here).
void RestorePortTable();

}  // namespace kelm
