// The port names an operator types and the configuration keeps: "COM1:".."COM4:", "NONE", a device
// path, "tcp:HOST:PORT", "kiss:DEVICE", "kiss-tcp:HOST:PORT", "agw:HOST:PORT[:N]". Called by: the new-user questions and
// the SETUP menu (an answer read as a port name), the serial ports (two names on one device).
#pragma once

#include <string>
#include <string_view>

namespace kelm {

// The port name an operator's answer stands for: "1".."4" or "COMn" give "COMn:", "N" or "NONE"
// gives "NONE", a device path is kept as typed, "tcp:HOST:PORT", "kiss:DEVICE",
// "kiss-tcp:HOST:PORT" and "agw:HOST:PORT[:N]" are network, KISS and AGW ports. "" when the answer
// names no port.
std::string PortNameFromAnswer(std::string_view answer);
// n for "COMn:" (1..4), else 0.
int ComPortNumber(std::string_view portName);
// Two ports that cannot both be used: the same device, or COM ports sharing an interrupt line
// (aux 3 with TNC 1, 4 with 2, 1 with 3, 2 with 4).
bool PortsConflict(std::string_view auxPort, std::string_view tncPort);

}  // namespace kelm
