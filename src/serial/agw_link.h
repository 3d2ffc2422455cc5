// The AGW link: a channel that carries KISS bytes to and from a software TNC's AGW service, so the
// KISS adapter (serial/kiss_adapter.h) works on it unchanged. On each connection it asks for the
// version ("R"), registers the station's call ("X"), asks for raw frames ("k") and for the port
// list ("G"); a KISS data frame written to it goes out as a raw frame ("K") on the radio port, and each
// raw frame heard on that port comes back as a KISS data frame. A garbled message from the server
// (its kind no letter, its length beyond AgwMaxData) or a radio port the server does not have is a
// fault: the connection is dropped, Fault() says why, and Reopen() connects again.
// Entry points: AgwLink, MakeAgwChannel. Called by: serial/devices for "agw:" port names, tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/channel.h"
#include "serial/agw.h"
#include "serial/kiss.h"
#include "serial/kiss_adapter.h"

namespace kelm::serial {

class AgwLink : public platform::BufferedChannel {
 public:
  // Makes the connection to the server: `first` for the one at start (which may wait for the
  // connection), false for every later one (which must not).
  using Connector = std::function<std::unique_ptr<platform::Channel>(bool first)>;
  // `radioPort` is the server's port that KISS port 0 stands for (KISS port 1 is the next one);
  // `myCall` is registered on each connection ("" none).
  AgwLink(Connector connect, std::string description, int radioPort, std::string myCall);

  // KISS bytes from the adapter: data frames go out as raw frames, KISS commands (timing) have no
  // meaning here and are dropped.
  int Write(std::string_view bytes) override;
  bool Healthy() const override { return link_ && link_->Healthy() && fault_.empty(); }
  std::string Fault() const override;
  bool Reopen() override;
  bool Connecting() const override { return link_ && link_->Connecting(); }
  std::string Describe() const override { return description_; }
  int WaitFd() const override { return link_ && fault_.empty() ? link_->WaitFd() : -1; }
  double NextEventTime() const override { return link_ ? link_->NextEventTime() : 1e300; }
  void Drain() override { Pump(); }

  struct Counters {
    long long framesSent = 0;         // raw frames sent
    long long framesHeard = 0;        // raw frames heard on the radio ports in use
    long long messagesIgnored = 0;    // other kinds, other radio ports, raw frames without a frame
    long long registrationsRefused = 0;  // "X" answered 0 (the call is in use by another client)
  };
  const Counters& counters() const { return counters_; }
  // What the server told of itself on this connection: "" / -1 until it answered (the port list
  // is answered after the other requests were taken).
  const std::string& ServerVersion() const { return version_; }
  int ServerPorts() const { return ports_; }

 private:
  void Pump();
  void Greet();
  void Register(const std::string& call, std::string& out);
  void Handle(const AgwMessage& m);
  void Fail(std::string why);

  Connector connect_;
  std::string description_;
  int radioPort_;
  std::string myCall_;
  std::unique_ptr<platform::Channel> link_;
  bool greeted_ = false;  // this connection has had its requests
  AgwReader reader_;
  std::vector<AgwMessage> messages_;  // scratch
  KissDecoder outgoing_;
  std::vector<KissFrame> frames_;  // scratch
  std::vector<std::string> registered_;  // calls registered on this connection
  std::string fault_;                    // why this connection was dropped; "" none
  std::string version_;
  int ports_ = -1;
  Counters counters_;
};

// The KISS adapter on an AGW link to `name`'s server (a TCP connection, waited for a few seconds
// at start).
std::unique_ptr<platform::Channel> MakeAgwChannel(const AgwPortName& name, const std::string& portText,
                                                  const KissOptions& options);

}  // namespace kelm::serial
