// Port names and the devices they open (see devices.h).
#include "serial/devices.h"

#include <algorithm>

#include "platform/platform.h"
#include "platform/posix.h"
#include "serial/agw_link.h"
#include "serial/gpsd_source.h"
#include "serial/kiss_adapter.h"
#include "text/text.h"

namespace kelm::serial {

namespace {

// Only these exact speeds are accepted; LineSpeed() never rounds to a neighbour, so "1300" gives
// 9600, not 1200.
constexpr std::array<int, 10> Speeds{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

// ---- Names --------------------------------------------------------------------------------------

int LineSpeed(std::string_view baudText) {
  const int asked = int(text::Val(baudText));
  for (const int s : Speeds)
    if (s == asked) return asked;
  return 9600;
}

std::string DevicePath(std::string_view portName, const std::array<std::string, 4>& comDevices) {
  const std::string name = text::Trim(portName);
  // The upper-case copy serves the comparisons alone. The name is returned in its own case, since
  // device paths can be case-sensitive.
  const std::string upper = text::UCase(name);
  if (upper.empty() || upper == "NONE") return "";
  for (int i = 0; i < 4; ++i) {
    // The names count from 1 and the array from 0: "com2" and "COM2:" both give comDevices[1].
    const std::string com = "COM" + std::to_string(i + 1);
    if (upper == com + ":" || upper == com) return comDevices[i];
  }
  return name;
}

std::unique_ptr<platform::Channel> OpenDevice(std::string_view portName, std::string_view baudText,
                                              const std::array<std::string, 4>& comDevices,
                                              std::string_view myCall, std::array<int, 3> kissTiming) {
  const std::string path = DevicePath(portName, comDevices);
  if (path.empty()) return nullptr;
  KissOptions options;
  options.myCall = text::UCase(myCall);
  // Any negative value becomes -1, "not sent", and larger ones stop at 255, the most a KISS
  // parameter byte holds: -7 gives -1, 300 gives 255.
  auto timing = [](int v) { return v < 0 ? -1 : std::min(v, 255); };
  options.txDelay = timing(kissTiming[0]);
  options.persist = timing(kissTiming[1]);
  options.slotTime = timing(kissTiming[2]);
  if (const auto agw = ParseAgwPortName(path)) {
    options.myCall = text::Trim(options.myCall);  // the call to register, without the setting's padding
    return MakeAgwChannel(*agw, path, options);
  }
  // The device inside a KISS name goes through DevicePath() a second time, because the first pass
  // compared the whole name and so could not match a COM port behind the prefix.
  if (const auto kiss = ParseKissPortName(path)) {
    std::unique_ptr<platform::Channel> transport;
    if (kiss->tcp)
      transport = std::make_unique<TcpDevice>(kiss->host, std::to_string(kiss->port));
    else
      transport = std::make_unique<TtyDevice>(DevicePath(kiss->device, comDevices), LineSpeed(baudText));
    return MakeKissChannel(std::move(transport), options);
  }
  // The prefix is tested apart from the parse so that an incomplete gpsd name ends in nullptr
  // instead of falling through to be opened as a serial device.
  if (text::UCase(text::Left(path, 5)) == "GPSD:") {
    const auto gpsd = ParseGpsdPortName(path);
    if (!gpsd) return nullptr;
    return std::make_unique<GpsdSource>(std::make_unique<TcpDevice>(gpsd->host, std::to_string(gpsd->port)));
  }
  if (text::UCase(text::Left(path, 4)) == "TCP:") {
    // tcp:HOST:PORT, the host possibly in brackets ([::1]) when it holds colons itself.
    const std::string rest = path.substr(4);
    // The last colon splits host from port, so "[::1]:8001" gives "[::1]" and "8001"; the brackets
    // then come off. With ":8001" the host is empty and becomes 127.0.0.1.
    const size_t colon = rest.rfind(':');
    std::string host = colon == std::string::npos ? rest : rest.substr(0, colon);
    const std::string port = colon == std::string::npos ? "" : rest.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.empty()) host = "127.0.0.1";
    return std::make_unique<TcpDevice>(host, port);
  }
  return std::make_unique<TtyDevice>(path, LineSpeed(baudText));
}

PortTry TryNetworkTnc(std::string_view portName, std::string_view myCall, double seconds) {
  const std::string name(portName);
  const auto agw = ParseAgwPortName(name);
  const auto kiss = ParseKissPortName(name);
  if (!agw && !(kiss && kiss->tcp)) return {true, ""};
  auto ch = OpenDevice(name, "9600", {}, myCall);
  if (!ch) return {false, name + ": not a port"};
  if (!ch->Healthy()) return {false, name + ": " + (ch->Fault().empty() ? "nothing answered" : ch->Fault())};
  if (!agw) return {true, name + " answered"};
  // The AGW server answers the port list after the other requests of a connection.
  auto* adapter = dynamic_cast<KissAdapter*>(ch.get());
  // The port count is known to the AgwLink beneath the KISS adapter, not to the adapter, so the
  // wait below has to reach through to it.
  auto* link = adapter ? dynamic_cast<AgwLink*>(&adapter->transport()) : nullptr;
  if (!link) return {false, name + ": not an AGW link"};
  // A real wait (the server is real whatever clock the station runs on), ended by its answer.
  platform::RegisterWaitable(ch.get());
  const double until = platform::SteadyNow() + seconds;
  while (link->ServerPorts() < 0 && ch->Healthy() && platform::SteadyNow() < until) {
    platform::IdleChannels(std::min(0.1, until - platform::SteadyNow()));
    // The count is not used. ServerPorts() changes only when the link handles received messages,
    // so the channel must be worked on each round, not just waited for.
    ch->BytesWaiting();
  }
  // The registration holds a bare pointer, so it has to end before any of the returns below
  // destroys the channel.
  platform::UnregisterWaitable(ch.get());
  // Health comes before the port count: a server with 1 port, asked for port 1, sets the count to
  // 1 and then drops the link with a fault, which must not read as an answer.
  if (!ch->Healthy()) return {false, name + ": " + ch->Fault()};
  if (link->ServerPorts() < 0) return {false, name + ": connected, but no AGW answer"};
  const int n = link->ServerPorts();
  return {true, name + " answered: a software TNC" + (link->ServerVersion().empty() ? "" : " " + link->ServerVersion()) +
                    " with " + std::to_string(n) + " radio port" + (n == 1 ? "" : "s")};
}

}  // namespace kelm::serial
