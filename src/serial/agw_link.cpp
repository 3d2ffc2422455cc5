// The AGW link (see agw_link.h).
#include "serial/agw_link.h"

#include <algorithm>

#include "platform/devices.h"
#include "platform/error_numbers.h"
#include "serial/ax25.h"

namespace kelm::serial {

namespace {

constexpr size_t MaxRegisteredCalls = 16;  // calls one connection registers; more are not asked for
constexpr size_t KissLimit = 4u << 20;      // KISS bytes kept unread before new frames are lost

std::string Request(AgwKind kind, std::string callFrom = {}) {
  AgwHeader h;
  h.kind = char(kind);
  h.callFrom = std::move(callFrom);
  return AgwMessageBytes(h);
}

std::uint32_t U32(std::string_view d, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(d[at + size_t(i)]);
  return v;
}

}  // namespace

AgwLink::AgwLink(Connector connect, std::string description, int radioPort, std::string myCall)
    : connect_(std::move(connect)),
      description_(std::move(description)),
      radioPort_(radioPort),
      myCall_(std::move(myCall)) {
  link_ = connect_(true);
  Pump();
}

std::string AgwLink::Fault() const {
  if (!fault_.empty()) return fault_;
  return link_ ? link_->Fault() : "not opened";
}

// The requests of a new connection: version, the call, raw frames, and the port list last, so its
// answer tells that the server has taken the others.
void AgwLink::Greet() {
  greeted_ = true;
  registered_.clear();
  version_.clear();
  ports_ = -1;
  std::string out = Request(AgwKind::Version);
  if (!myCall_.empty()) Register(myCall_, out);
  out += Request(AgwKind::RawMonitor) + Request(AgwKind::PortInfo);
  link_->Write(out);  // a failure shows as the link's loss
}

void AgwLink::Register(const std::string& call, std::string& out) {
  if (registered_.size() >= MaxRegisteredCalls ||
      std::find(registered_.begin(), registered_.end(), call) != registered_.end())
    return;
  registered_.push_back(call);
  out += Request(AgwKind::Register, call);
}

// Drops the connection for a fault of the server's stream; Reopen() makes a new one.
void AgwLink::Fail(std::string why) {
  fault_ = std::move(why);
  link_.reset();
  greeted_ = false;
  reader_.Reset();
}

void AgwLink::Pump() {
  if (!link_ || !fault_.empty()) return;
  if (link_->Healthy() && !greeted_) Greet();
  const std::string raw = link_->ReadAll();
  if (!raw.empty()) {
    messages_.clear();
    const bool sound = reader_.Feed(raw, messages_);
    for (const auto& m : messages_) {
      Handle(m);
      if (!fault_.empty()) return;
    }
    if (!sound) {
      Fail("garbled message from the software TNC (" + reader_.Fault() + ")");
      return;
    }
  }
  // A message cut off by a lost connection is never completed by the next connection's bytes.
  if (!link_->Healthy()) {
    greeted_ = false;
    reader_.Reset();
  }
}

void AgwLink::Handle(const AgwMessage& m) {
  const std::string_view d = m.data;
  switch (AgwKind(m.header.kind)) {
    case AgwKind::Version:
      if (d.size() >= 8) version_ = std::to_string(U32(d, 0)) + "." + std::to_string(U32(d, 4));
      return;
    case AgwKind::PortInfo: {
      // "N;first port;...": the count before the first semicolon.
      int n = 0;
      size_t i = 0;
      while (i < d.size() && i < 3 && d[i] >= '0' && d[i] <= '9') n = n * 10 + (d[i++] - '0');
      if (i == 0) return;
      ports_ = n;
      if (radioPort_ >= n)
        Fail("the software TNC has " + std::to_string(n) + " radio port" + (n == 1 ? "" : "s") + ", port " +
             std::to_string(radioPort_) + " was asked for");
      return;
    }
    case AgwKind::Register:
      if (d.empty() || d[0] != 1) ++counters_.registrationsRefused;
      return;
    case AgwKind::RawFrame: {
      const int kissPort = m.header.port - radioPort_;
      const std::string_view ax25 = AgwRawFrameAx25(d);
      if (kissPort < 0 || kissPort > 1 || ax25.empty()) break;
      const std::string frame = KissDataFrame(kissPort, ax25);
      if (received_.Size() + frame.size() > KissLimit) break;
      received_.Append(frame);
      ++counters_.framesHeard;
      return;
    }
    case AgwKind::RawMonitor:
      break;
  }
  ++counters_.messagesIgnored;
}

int AgwLink::Write(std::string_view bytes) {
  Pump();
  frames_.clear();
  outgoing_.Feed(bytes, frames_);
  std::string out;
  long long sent = 0;
  for (const auto& f : frames_) {
    if (f.command != int(KissCommand::Data)) continue;  // the software TNC keeps its own timing
    if (const auto ui = DecodeUiFrame(f.data)) Register(AddressText(ui->source), out);
    out += AgwRawFrameBytes(radioPort_ + f.port, f.data);
    ++sent;
  }
  if (out.empty()) return 0;
  if (!Healthy()) return platform::ErrDeviceFault;
  if (const int err = link_->Write(out); err != 0) return err;
  counters_.framesSent += sent;
  return 0;
}

bool AgwLink::Reopen() {
  if (Healthy()) return true;
  if (!fault_.empty() || !link_) {
    link_ = connect_(false);
    fault_.clear();
    greeted_ = false;
    reader_.Reset();
    if (!link_) return false;
  }
  if (!link_->Reopen()) return false;
  Pump();
  return Healthy();
}

std::unique_ptr<platform::Channel> MakeAgwChannel(const AgwPortName& name, const std::string& portText,
                                                  const KissOptions& options) {
  const std::string host = name.host, port = std::to_string(name.tcpPort);
  auto connect = [host, port](bool first) -> std::unique_ptr<platform::Channel> {
    return std::make_unique<platform::TcpDevice>(host, port, first);
  };
  auto link = std::make_unique<AgwLink>(std::move(connect), portText, name.radioPort, options.myCall);
  return MakeKissChannel(std::move(link), options);
}

}  // namespace kelm::serial
