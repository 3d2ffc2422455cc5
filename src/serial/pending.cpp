// Serial-layer routines the station calls before the TNC link is built: each does nothing yet.
#include "serial/ports.h"
#include "serial/tnc_control.h"
#include "serial/tnc_lines.h"

namespace kelm {

void OpenPorts() {}
int TncBytesWaiting() { return 0; }
int AuxBytesWaiting() { return 0; }
std::string AuxReadAll() { return ""; }
std::string AuxReadLine(double) { return ""; }
void TncWrite(std::string_view) {}
bool DsrLow() { return false; }
void TncPace(double) {}
void RestorePortTable() {}
std::string TncReadLine(double) { return ""; }
void FlushTncInput() {}
void ReceiveFromTnc() {}
void InitTnc() {}
void TransmitPacket(int, std::string_view) {}
void RestoreTnc() {}
void HspStep() {}

}  // namespace kelm
