// The KISS adapter: a channel that plays a text TNC on top of a KISS TNC, so the station, which
// only knows text TNCs, works unchanged with software TNCs and KISS-mode hardware. It owns the
// transport channel carrying the KISS bytes (serial device or TCP link) and answers the text
// command interface: Ctrl-C gives "cmd:", MYCALL, UNPROTO (VIA), MYALIAS, CONVERSE/K and the
// other commands are taken or acknowledged with the prompt, converse-mode lines become UI frames,
// and heard frames come out as CR-terminated monitor lines. Entry points: KissAdapter,
// MakeKissChannel. Called by: the serial layer, for "kiss:" and "kiss-tcp:" port names.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/channel.h"
#include "serial/ax25.h"
#include "serial/kiss.h"

namespace kelm::serial {

struct KissOptions {
  std::string myCall;           // MYCALL before the station sets one; "" none (nothing is sent)
  int txDelay = -1;             // KISS TXDELAY sent at open, 10 ms units; -1 not sent
  int persist = -1;             // KISS PERSIST sent at open, 0..255; -1 not sent
  int slotTime = -1;            // KISS SLOTTIME sent at open, 10 ms units; -1 not sent
  bool startInConverse = true;  // converse mode at start (a station that never sends Ctrl-C still works)
  bool echo = false;            // ECHO at start: typed bytes are echoed back
  bool autoLf = false;          // AUTOLF at start: lines end CR LF instead of CR
  int heldLineLimit = 500;      // monitor lines kept while in command mode; older ones are lost
};

class KissAdapter : public platform::BufferedChannel {
 public:
  KissAdapter(std::unique_ptr<platform::Channel> transport, KissOptions options = {});

  // Takes the bytes a text TNC would get. All or nothing: when the transport refuses a frame the
  // adapter is left as it was and the transport's error is returned, so a retry sends it again.
  int Write(std::string_view bytes) override;
  void SetDtr(bool on) override { transport_->SetDtr(on); }
  void SetRts(bool on) override { transport_->SetRts(on); }
  bool Dsr() override { return transport_->Dsr(); }
  bool Healthy() const override { return transport_->Healthy(); }
  std::string Fault() const override { return transport_->Fault(); }
  // Reconnects the transport; frames complete before the link went are kept, a partial one is
  // dropped, and the KISS settings are sent again. The text TNC's own state is kept.
  bool Reopen() override;
  std::string Describe() const override { return "KISS " + transport_->Describe(); }
  std::string Refusal() const override { return transport_->Refusal(); }
  int WaitFd() const override { return transport_->WaitFd(); }
  double NextEventTime() const override { return transport_->NextEventTime(); }
  void Drain() override { Pump(); }

  // What the adapter counts, for diagnostics.
  struct Counters {
    long long framesSent = 0;     // UI frames handed to the transport
    long long framesHeard = 0;    // UI frames turned into monitor lines
    long long framesDropped = 0;  // malformed or non-UI frames, broken KISS frames
    long long framesIgnored = 0;  // KISS commands and frames on ports other than 0 and 1
    long long linesLost = 0;      // monitor lines dropped because a buffer was full
    long long txRefused = 0;      // converse lines not sent: no MYCALL, or the frame was invalid
    long long writeFailures = 0;  // transport writes that failed
  };
  const Counters& counters() const { return counters_; }
  bool Converse() const { return tnc_.converse; }
  int RadioPort() const { return tnc_.port; }
  // The UNPROTO setting as the TNC shows it: «DEST VIA DIGI1,DIGI2».
  std::string UnprotoText() const;
  std::string MyCallText() const;
  platform::Channel& transport() { return *transport_; }

 private:
  // Settings changed only by commands; shared between the state and its snapshot until changed.
  struct Settings {
    std::optional<Ax25Address> myCall;
    Ax25Address dest{"CQ", 0, false};
    std::vector<Ax25Address> digis;
    std::string myAlias, bText, beacon;
    int txDelay = -1, persist = -1, slotTime = -1;
    bool fullDuplex = false;
    std::vector<std::pair<std::string, std::string>> others;  // other commands: name, last argument
  };
  // The text TNC's state; copied before a write so a failed write can leave it untouched.
  struct Tnc {
    bool converse = true;
    bool echo = false, autoLf = false, monitor = true;
    bool atLineStart = true;  // the last text byte given out ended a line
    int port = 0;             // KISS port of the radio port in use
    std::string line;         // the line being written
    std::shared_ptr<Settings> settings;
  };
  // What one write produces.
  struct Output {
    std::string kiss, text;
    long long frames = 0, refused = 0;
  };

  void Pump();
  void HandleFrame(const KissFrame& f);
  void EmitMonitorLine(const std::string& line);
  void ReleaseHeld();
  void SendKissSettings();

  static Settings& Mutable(Tnc& t);
  static const char* LineEnd(const Tnc& t) { return t.autoLf ? "\r\n" : "\r"; }
  static void Put(Tnc& t, Output& o, std::string_view text);
  static void Step(Tnc& t, char c, Output& o);
  static void SendLine(Tnc& t, Output& o);
  static void RunCommandLine(Tnc& t, Output& o);
  static std::string Command(Tnc& t, Output& o, std::string_view name, std::string_view args);

  std::unique_ptr<platform::Channel> transport_;
  KissOptions options_;
  KissDecoder decoder_;
  std::vector<KissFrame> frames_;  // scratch for decoded frames
  Tnc tnc_;
  std::deque<std::string> held_;  // monitor lines heard in command mode
  Counters counters_;
};

// Wraps a transport carrying KISS bytes so it speaks the text TNC interface; nullptr when
// `transport` is null. Register the returned channel as the waitable, not the transport.
std::unique_ptr<platform::Channel> MakeKissChannel(std::unique_ptr<platform::Channel> transport,
                                                   const KissOptions& options);

// A port name asking for a KISS TNC: "kiss:DEVICE" or "kiss-tcp:HOST:PORT" (prefix in any case,
// an IPv6 host in brackets).
struct KissPortName {
  bool tcp = false;
  std::string device;  // kiss: the serial device
  std::string host;    // kiss-tcp: host name or address, without brackets
  int port = 0;        // kiss-tcp: 1..65535
};
// The parts of `name`; nullopt when it is not a KISS port name or is incomplete.
std::optional<KissPortName> ParseKissPortName(std::string_view name);

}  // namespace kelm::serial
