// Port names (see port_names.h).
#include "serial/port_names.h"

#include <filesystem>
#include <string>

#include "core/state.h"
#include "serial/agw.h"
#include "text/text.h"

namespace kelm {

using text::StartsWith;
using text::Trim;
using text::UCase;

namespace {

// "HOST:PORT" with a port number 1..65535.
bool IsHostPort(std::string_view s) {
  // Searching from the right leaves earlier colons in the host part, as in an IPv6 address.
  const size_t colon = s.rfind(':');
  // The distance from the colon to the end counts the colon itself, so 6 allows five digits:
  // "host:65535" passes, and the number stays small enough for stol.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= s.size() || s.size() - colon > 6)
    return false;
  for (char c : s.substr(colon + 1))
    if (c < '0' || c > '9') return false;
  const long port = std::stol(std::string(s.substr(colon + 1)));
  return port >= 1 && port <= 65535;
}

// The device a port name opens, for telling whether two names meet on one device.
std::string DeviceOf(std::string_view name) {
  if (const int n = ComPortNumber(name); n > 0) return G.set.ComDevices[size_t(n - 1)];
  const std::string up = UCase(name);
  // Both TCP forms get the same "tcp:" key, so a KISS link and a plain one to the same host and
  // port compare equal.
  if (StartsWith(up, "KISS-TCP:")) return "tcp:" + text::LCase(name.substr(9));
  if (StartsWith(up, "AGW:")) return "agw:" + text::LCase(name.substr(4));
  if (StartsWith(up, "TCP:")) return "tcp:" + text::LCase(name.substr(4));
  // The part after the prefix is resolved again, so "kiss:COM1:" meets "COM1:" on its configured
  // device.
  if (StartsWith(up, "KISS:")) return DeviceOf(name.substr(5));
  // Normalising is purely textual: "/dev//ttyS0" becomes "/dev/ttyS0", but symbolic links are not
  // followed.
  return std::filesystem::path(std::string(name)).lexically_normal().string();
}

}  // namespace

std::string PortNameFromAnswer(std::string_view answer) {
  const std::string a = Trim(answer), up = UCase(a);
  if (a.empty()) return "";
  // Without the cast, bytes above 127 would be negative where char is signed and be refused as
  // control characters.
  for (char c : a)
    if (static_cast<unsigned char>(c) < 32 || c == '"') return "";
  if (up == "N" || up == "NONE") return "NONE";
  if (a.size() == 1 && a[0] >= '1' && a[0] <= '4') return "COM" + a + ":";
  if ((up.size() == 4 || (up.size() == 5 && up[4] == ':')) && StartsWith(up, "COM") && up[3] >= '1' &&
      up[3] <= '4')
    return up.substr(0, 4) + ":";
  if (a[0] == '/') return a;
  if (StartsWith(up, "KISS-TCP:")) return IsHostPort(a.substr(9)) ? "kiss-tcp:" + a.substr(9) : "";
  if (StartsWith(up, "TCP:")) return IsHostPort(a.substr(4)) ? "tcp:" + a.substr(4) : "";
  if (StartsWith(up, "AGW:")) return serial::ParseAgwPortName(a) ? "agw:" + a.substr(4) : "";
  if (StartsWith(up, "KISS:")) {
    // The recursion turns "kiss:2" into "kiss:COM2:"; an inner network, KISS or "NONE" name fails
    // the serial test below.
    const std::string device = PortNameFromAnswer(a.substr(5));
    const bool serial = ComPortNumber(device) > 0 || StartsWith(device, "/");
    return serial ? "kiss:" + device : "";
  }
  return "";
}

int ComPortNumber(std::string_view portName) {
  const std::string up = UCase(portName);
  // The final colon is required, so a bare "COM1" gives 0.
  if (up.size() == 5 && StartsWith(up, "COM") && up[3] >= '1' && up[3] <= '4' && up[4] == ':')
    return up[3] - '0';
  return 0;
}

bool PortsConflict(std::string_view auxPort, std::string_view tncPort) {
  // Without this, two "NONE" ports would compare as one device.
  if (UCase(auxPort) == "NONE" || UCase(tncPort) == "NONE") return false;
  const int a = ComPortNumber(auxPort), t = ComPortNumber(tncPort);
  if ((a == 3 && t == 1) || (a == 4 && t == 2) || (a == 1 && t == 3) || (a == 2 && t == 4)) return true;
  return DeviceOf(auxPort) == DeviceOf(tncPort);
}

}  // namespace kelm
