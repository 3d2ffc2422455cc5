// A GPS reached through a gpsd daemon: the aux port name "gpsd:HOST:PORT" (port 2947 when left
// out, the local host when HOST is empty) opens gpsd's TCP socket, asks it for the raw NMEA
// sentences of its receivers ('?WATCH={"enable":true,"nmea":true}', again after every
// reconnection) and hands on only those sentences, so the station reads them as from a GPS on a
// serial port. gpsd's own JSON reports are dropped; nothing is written to gpsd (output sentences
// and waypoints are not for it). The link is lost and reconnected like any network port.
// Called by: the port opener (serial/devices), tests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/channel.h"

namespace kelm::serial {

constexpr int GpsdDefaultPort = 2947;
// The request that makes gpsd send raw NMEA.
constexpr std::string_view GpsdWatchRequest = "?WATCH={\"enable\":true,\"nmea\":true}\n";
// Longest line kept while its end is awaited; a longer one is noise and dropped.
constexpr size_t GpsdMaxLine = 512;

struct GpsdPortName {
  std::string host;  // without brackets; "127.0.0.1" when the name gives none
  int port = GpsdDefaultPort;
};
// A port name of a gpsd source: "gpsd:HOST:PORT", "gpsd:HOST" or "gpsd:" (prefix in any case, an
// IPv6 host in brackets); nullopt for any other name or a port that is not a number 1-65535.
std::optional<GpsdPortName> ParseGpsdPortName(std::string_view name);

class GpsdSource : public platform::BufferedChannel {
 public:
  explicit GpsdSource(std::unique_ptr<platform::Channel> link);
  // Output is not for gpsd: accepted and dropped.
  int Write(std::string_view) override { return 0; }
  bool Healthy() const override { return link_->Healthy(); }
  std::string Fault() const override { return link_->Fault(); }
  bool Reopen() override;
  std::string Describe() const override { return "gpsd " + link_->Describe(); }
  int WaitFd() const override { return link_->WaitFd(); }
  double NextEventTime() const override { return link_->NextEventTime(); }
  void Drain() override;

 private:
  void Watch();
  std::unique_ptr<platform::Channel> link_;
  bool watching_ = false;  // the WATCH request went out on this connection
  std::string partial_;    // a line from gpsd not yet ended
  bool overlong_ = false;  // the line being received was too long: dropped up to its end
  // (received_: NMEA sentences for the station, each ending CR LF)
};

}  // namespace kelm::serial
