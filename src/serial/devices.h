// The port names and the devices they open: "COM1:".."COM4:" through the configured device paths,
// a device path, "tcp:HOST:PORT", and "kiss:"/"kiss-tcp:" names that put the KISS adapter on top of
// one, "agw:HOST:PORT[:N]" the KISS adapter on a software TNC's AGW service. The devices themselves (termios, sockets) are the platform's (platform/devices.h).
// Entry points: OpenDevice (by port name), DevicePath, LineSpeed.
// Called by: the serial ports (serial/ports), tools and tests.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/channel.h"
#include "platform/devices.h"

namespace kelm::serial {

using platform::ByteDevice;
using platform::MaxBufferedBytes;
using platform::TcpDevice;
using platform::TtyDevice;

// The line speed of a speed text ("9600"): one of 300 to 115200 bits per second, 9600 for a text
// that names no supported speed.
int LineSpeed(std::string_view baudText);

// The device path of a port name: "COM1:" to "COM4:" through `comDevices`, "" for "NONE" (or an
// empty name); any other name as it is (a device path, "tcp:HOST:PORT", "kiss:DEVICE",
// "kiss-tcp:HOST:PORT", "agw:HOST:PORT[:N]", "gpsd:HOST:PORT").
std::string DevicePath(std::string_view portName, const std::array<std::string, 4>& comDevices);

// Opens the device of a port name at a speed text; `myCall` is what a KISS adapter calls itself
// until the station sets MYCALL. A device that is not there yet still gives a channel, unhealthy,
// that Reopen() brings up later; nullptr only for "NONE" (and a KISS or gpsd name without its
// parts). An "agw:" name that is incomplete opens as a device path and fails. A "gpsd:" name gives the NMEA sentences of a gpsd daemon (serial/gpsd_source.h).
// `kissTiming` holds TXDELAY, PERSIST and SLOTTIME for a KISS port (-1: not sent).
std::unique_ptr<platform::Channel> OpenDevice(std::string_view portName, std::string_view baudText,
                                              const std::array<std::string, 4>& comDevices,
                                              std::string_view myCall = "",
                                              std::array<int, 3> kissTiming = {-1, -1, -1});

// What trying a network TNC port once found: whether something answered, and a line saying so.
struct PortTry {
  bool answered = false;
  std::string text;  // "kiss-tcp:HOST:PORT answered", "... : Connection refused", ...
};
// Opens a "kiss-tcp:" or "agw:" port once (for the new-user setup's check) and closes it again: a
// KISS port answers when the connection is made, an AGW port when its server answers the port
// list, within `seconds`. Any other name is not tried (answered, with no text).
PortTry TryNetworkTnc(std::string_view portName, std::string_view myCall, double seconds = 3);

}  // namespace kelm::serial
