// The TNC and aux ports (see ports.h): opening by name, byte and line access through the error
// handler, the lost-device report and reopening, the modem lines, and the TNC pacing wait.
#include "serial/ports.h"
#include "serial/tnc_job.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/errors.h"
#include "core/state.h"
#include "platform/screen.h"
#include "serial/devices.h"
#include "serial/feed.h"
#include "serial/handoffs.h"
#include "serial/port_names.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "text/text.h"

namespace kelm {

namespace {

using platform::ErrBufferOverflow;
using platform::ErrDeviceFault;

// The port's label on the status line and in notices.
const char* PortLabel(const SerialPort& port) { return &port == &G.ser.Aux ? "AUX" : "TNC"; }

// A port's name as a notice shows it: "COM1:" is "COM1" before the ": " that follows it.
std::string NoticeName(const SerialPort& port) {
  std::string name = port.OpenedName.empty() ? port.Channel->Describe() : text::Trim(port.OpenedName);
  if (name.size() > 1 && name.back() == ':') name.pop_back();
  return name;
}

// The first of `forms` that fits the question line (79 characters after its leading blank); the
// last one cut to it when none does.
std::string FittingNotice(std::initializer_list<std::string> forms) {
  constexpr size_t Width = 79;
  for (const std::string& f : forms)
    if (f.size() <= Width) return f;
  return text::Left(*(forms.end() - 1), int(Width));
}

// Keeps the notice of a port whose device is not there, with the system's reason, for the loop
// to show on the question line.
void NoteFault(SerialPort& port) {
  const platform::Channel* ch = port.Channel.get();
  std::string why = ch->Fault();
  if (why.empty()) why = "not there";
  const std::string head = std::string(PortLabel(port)) + " port " + NoticeName(port) + ": " + why;
  port.Notice = FittingNotice({head + " - tried again every " + std::to_string(int(ReopenSeconds)) + " s", head});
}

// Tells again, once, when a retry finds the device but will not use it for a new reason (another
// program holds it, or it is somebody's terminal); the station keeps trying the name.
void NoteRefusal(SerialPort& port) {
  const std::string why = port.Channel->Refusal();
  if (why.empty() || why == port.ToldRefusal) return;
  port.ToldRefusal = why;
  NoteFault(port);
}

// The port's channel when its device is there, nullptr while it is gone. A device found gone is
// reported once (device fault, and a notice with the reason); only CheckPorts opens it again, so
// that what a device needs when it is back (a TNC's set-up) comes before anything else.
platform::Channel* Usable(SerialPort& port) {
  platform::Channel* ch = port.Channel.get();
  if (!ch || port.Faulted) return nullptr;
  if (ch->Healthy()) return ch;
  port.Faulted = true;
  port.LastReopenTry = platform::EpochNow();
  port.ToldRefusal = ch->Refusal();  // told in the notice just made
  NoteFault(port);
  OnError(ErrDeviceFault);
  return nullptr;
}

// Tries a lost device again when that is due (every ReopenSeconds); true when it is back.
bool Reopened(SerialPort& port) {
  const double now = platform::EpochNow();
  if (std::fabs(now - port.LastReopenTry) < ReopenSeconds) return false;
  port.LastReopenTry = now;
  if (!port.Channel->Reopen()) {
    NoteRefusal(port);
    return false;
  }
  port.Faulted = false;
  port.ToldRefusal.clear();
  ShowStatus("Port back ");  // the status field said "*DEVICE FAULT* " when it went
  return true;
}

constexpr std::string_view NotResponding = "TNC not responding ";

// The device on `port` sent something: it answers. The status field's "TNC not responding", when
// it still stands there, no longer holds and goes.
void Answered(SerialPort& port) {
  if (port.Unanswered && &port == &G.ser.Tnc &&
      platform::Screen().Read(1, 61, int(NotResponding.size())) == NotResponding)
    ShowStatus("");
  port.Unanswered = false;
}

// Bytes waiting on a port's device, with a buffer overflow reported to the handler.
int DeviceBytes(SerialPort& port) {
  platform::Channel* ch = Usable(port);
  if (!ch) return 0;
  const int n = ch->BytesWaiting();
  if (auto* dev = dynamic_cast<serial::ByteDevice*>(ch); dev && dev->TakeOverflow()) OnError(ErrBufferOverflow);
  if (n > 0) Answered(port);
  return n;
}

std::string DeviceReadAll(SerialPort& port) {
  platform::Channel* ch = Usable(port);
  std::string bytes = ch ? ch->ReadAll() : std::string();
  if (!bytes.empty()) Answered(port);
  return bytes;
}

// Writes through the handler: a glitch is retried, a lost device is a fault reported once.
void DeviceWrite(SerialPort& port, std::string_view bytes) {
  platform::Channel* ch = Usable(port);
  if (!ch || bytes.empty()) return;
  Guarded([&] {
    const int err = ch->Write(bytes);
    if (err != 0 && !ch->Healthy() && !port.Faulted) {
      port.Faulted = true;  // the handler reports this one; Usable() must not report it again
      port.LastReopenTry = platform::EpochNow();
      NoteFault(port);
    }
    return err;
  });
}

// Opens `port` on `name` at `baud` unless it is already open there (or stands in for a test).
void OpenPort(SerialPort& port, const std::string& name, const std::string& baud) {
  if (port.Installed) return;
  if (port.Channel && port.OpenedName == name && port.OpenedBaud == baud) return;
  port.Channel.reset();
  port.Faulted = false;
  port.Unanswered = false;  // a new device is judged by its answer to the start-up commands
  port.Channel = serial::OpenDevice(name, baud, G.set.ComDevices, G.set.MyCall,
                                    {G.set.KissTxDelay, G.set.KissPersist, G.set.KissSlotTime});
  if (port.Channel) platform::RegisterWaitable(port.Channel.get());
  port.OpenedName = name;
  port.OpenedBaud = baud;
}

void ClosePort(SerialPort& port) {
  if (port.Installed) return;
  port = SerialPort{};
}

void InstallPort(SerialPort& port, std::unique_ptr<platform::Channel> channel) {
  port = SerialPort{};
  if (!channel) return;
  platform::RegisterWaitable(channel.get());
  port.Channel = std::move(channel);
  port.Installed = true;
}

bool AuxDeviceConfigured() {
  return G.set.WxStationKind != 0 || G.set.GpsOn || G.set.DfUnitKind != 0 || G.set.OutGgaOn;
}

}  // namespace

bool OpenPorts(bool drawPortState) {
  G.ser.AuxLastTime = Now() - G.set.AuxRefreshSecs + 5;

  if (G.set.TncPortOn) {
    OpenPort(G.ser.Tnc, G.set.TncPortName, G.set.TncBaud);
    // The port's state is on the status line before the TNC is talked to, which takes a while
    // when nothing answers.
    if (drawPortState) DrawOperStatus();
    G.ser.PathSetInTnc = G.set.UnprotoPath;  // the set-up sets the TNC to the default path
    // The set-up runs as a job of the main loop (about 3 s of pacing, whether the TNC answers or
    // not); a packet due meanwhile goes out after it.
    StartTncJob(TncSetUpJob());
  } else {
    ClosePort(G.ser.Tnc);
  }

  // Never one device opened twice (a configuration written by hand may ask for it).
  const bool conflict = AuxDeviceConfigured() && G.set.TncPortOn && PortsConflict(G.set.AuxPortName, G.set.TncPortName);
  if (AuxDeviceConfigured() && !conflict)
    OpenPort(G.ser.Aux, G.set.AuxPortName, G.set.AuxBaud);
  else
    ClosePort(G.ser.Aux);
  return conflict;
}

void UseTncChannel(std::unique_ptr<platform::Channel> channel) { InstallPort(G.ser.Tnc, std::move(channel)); }
void UseAuxChannel(std::unique_ptr<platform::Channel> channel) { InstallPort(G.ser.Aux, std::move(channel)); }

void ClosePorts() {
  FinishTncJob();
  G.ser.Tnc = SerialPort{};
  G.ser.Aux = SerialPort{};
  CloseFeed();
}

platform::Channel* TncChannel() { return G.ser.Tnc.Channel.get(); }

bool TncCanTransmit() {
  const platform::Channel* ch = G.ser.Tnc.Channel.get();
  return G.set.TncPortOn && G.set.TncDeviceKind == "TNC" && G.set.TransmitOn && ch && ch->Healthy();
}

int TncBytesWaiting() {
  const size_t heard = G.ser.TncHeard.size() - std::min(G.ser.TncHeardAt, G.ser.TncHeard.size());
  return int(G.ser.TncRxBuffer.size() + heard) + DeviceBytes(G.ser.Tnc);
}

std::string TncReadAll() {
  FinishTncJob();  // a job's replies are its own
  std::string all;
  all.swap(G.ser.TncRxBuffer);
  all += DeviceReadAll(G.ser.Tnc);
  return all;
}

std::string TncReadGulp(int max) {
  FinishTncJob();
  platform::Channel* ch = Usable(G.ser.Tnc);
  std::string bytes = ch ? ch->Read(max) : std::string();
  if (!bytes.empty()) Answered(G.ser.Tnc);
  return bytes;
}

std::string TncTakeReceived() {
  return DeviceBytes(G.ser.Tnc) > 0 ? DeviceReadAll(G.ser.Tnc) : std::string();
}

void TncWrite(std::string_view bytes) {
  FinishTncJob();  // the job's bytes go first, with their gaps
  WaitForTncGap();
  DeviceWrite(G.ser.Tnc, bytes);
}

int AuxBytesWaiting() { return int(G.ser.AuxRxBuffer.size()) + DeviceBytes(G.ser.Aux); }

bool AuxPortUp() { return Usable(G.ser.Aux) != nullptr; }

bool TncPortUp() { return Usable(G.ser.Tnc) != nullptr; }

std::string AuxReadAll() {
  std::string all;
  all.swap(G.ser.AuxRxBuffer);
  all += DeviceReadAll(G.ser.Aux);
  return all;
}

std::string AuxReadLine(double timeoutSeconds) {
  const double start = platform::EpochNow();
  std::string& buf = G.ser.AuxRxBuffer;
  for (;;) {
    const size_t cr = buf.find('\r');
    if (cr != std::string::npos) {
      std::string line = buf.substr(0, cr);
      buf.erase(0, cr + 1);
      return line;
    }
    const double left = timeoutSeconds - std::fabs(platform::EpochNow() - start);
    if (left <= WaitResolution || !G.ser.Aux.Channel) return "";
    if (DeviceBytes(G.ser.Aux) > 0)
      buf += DeviceReadAll(G.ser.Aux);
    else
      platform::IdleChannels(left);
  }
}

void AuxWrite(std::string_view bytes) { DeviceWrite(G.ser.Aux, bytes); }

bool DsrLow() {
  platform::Channel* ch = Usable(G.ser.Tnc);
  return ch && !ch->Dsr();
}

void SetDtr(bool on) {
  FinishTncJob();
  if (platform::Channel* ch = Usable(G.ser.Tnc)) ch->SetDtr(on);
}

void SetRts(bool on) {
  FinishTncJob();
  if (platform::Channel* ch = Usable(G.ser.Tnc)) ch->SetRts(on);
}

double TncPaceSeconds(double seconds) {
  if (seconds < 0.1) {
    const int baud = serial::LineSpeed(G.set.TncBaud);
    int factor = 2;
    if (baud == 2400) factor = 4;
    if (baud <= 1200) factor = 8;
    seconds *= factor;
  }
  if (G.set.TncType >= 8) seconds *= 2;
  return seconds;
}

namespace {

// Waits (keeping the ports buffered) until `until` (epoch seconds), at most `longest`: a clock set
// back starts the whole wait again from there.
void WaitUntil(double until, double longest) {
  for (;;) {
    const double now = platform::EpochNow();
    if (until - now > longest) until = now + longest;
    const double left = until - now;
    if (left <= WaitResolution) return;
    platform::IdleChannels(left);
  }
}

}  // namespace

void TncPace(double seconds) {
  FinishTncJob();
  if (seconds == 0.05) TncWrite("\r");
  WaitForTncGap();
  // With no TNC port there is nothing to pace (a station without a TNC never waits for one).
  if (!G.ser.Tnc.Channel) return;
  seconds = TncPaceSeconds(seconds);
  WaitUntil(platform::EpochNow() + seconds, seconds);
}

void TncGap(double seconds) {
  FinishTncJob();
  if (seconds == 0.05) TncWrite("\r");
  if (!G.ser.Tnc.Channel) return;
  const double s = TncPaceSeconds(seconds);
  G.ser.TncQuietUntil = std::max(G.ser.TncQuietUntil, platform::EpochNow() + s);
}

void WaitForTncGap() {
  const double until = G.ser.TncQuietUntil;
  if (until == 0) return;
  G.ser.TncQuietUntil = 0;
  // (A gap is never longer than the slowest pace; a clock set back does not stretch it.)
  WaitUntil(until, 60);
}

namespace {

// A port in use: "" when it is not, else its label and "OK", "down", or "silent" for a device
// that is there but never answered (a serial port with nothing attached opens all the same, and
// "OK" told the operator a TNC was there).
std::string PortState(SerialPort& port) {
  if (!port.Channel) return "";
  const char* state = !port.Channel->Healthy() ? " down" : port.Unanswered ? " silent" : " OK";
  return std::string(PortLabel(port)) + state;
}

}  // namespace

std::string PortStateText() {
  std::string tnc = G.set.TncPortOn ? PortState(G.ser.Tnc) : std::string();
  const std::string aux = PortState(G.ser.Aux);
  if (!tnc.empty() && !aux.empty()) tnc += " ";
  std::string all = tnc + aux;
  // The network feed beside them.
  if (const std::string feed = FeedStatusText(); !feed.empty()) all += (all.empty() ? "" : " ") + feed;
  // Gating: what the radio hears goes up to the feed, or messages from the feed go down to the radio.
  if (FeedVerified() && (G.set.GateToFeedOn || (G.set.GateToRadioOn && TncCanTransmit()))) all += " GATE";
  return all;
}

double CheckPorts() {
  double next = 86400;
  for (SerialPort* port : {&G.ser.Tnc, &G.ser.Aux}) {
    if (!port->Channel || (port == &G.ser.Tnc && !G.set.TncPortOn)) continue;
    if (Usable(*port)) continue;
    if (port->Faulted && Reopened(*port)) {
      // (What a channel's own device needs again, a KISS TNC's timing or a gpsd daemon's request
      // for its sentences, the channel sends when it is reopened.)
      if (port == &G.ser.Tnc) SetUpReturnedTnc();
      continue;
    }
    next = std::min(next, std::max(0.0, port->LastReopenTry + ReopenSeconds - platform::EpochNow()));
  }
  return next;
}

void CheckTncAnswered() {
  SerialPort& port = G.ser.Tnc;
  if (port.Installed || !port.Channel || !port.Channel->Healthy()) return;
  if (DeviceBytes(port) > 0 || !G.ser.TncRxBuffer.empty() || G.ser.TncHeardAt < G.ser.TncHeard.size()) return;
  ShowStatus(NotResponding);
  port.Unanswered = true;
  const std::string head = "TNC port " + NoticeName(port) + ": no answer";
  port.Notice = FittingNotice({head + " (check its speed, cable and power)", head});
}

std::string TakePortNotice() {
  for (SerialPort* port : {&G.ser.Tnc, &G.ser.Aux})
    if (!port->Notice.empty()) return std::exchange(port->Notice, std::string());
  return "";
}

bool PortNoticeHolds(std::string_view notice) {
  for (SerialPort* port : {&G.ser.Tnc, &G.ser.Aux}) {
    const std::string head = std::string(PortLabel(*port)) + " port ";
    if (notice.substr(0, head.size()) != head) continue;
    return port->Channel && (!port->Channel->Healthy() || port->Faulted || port->Unanswered);
  }
  return false;
}

void RestorePortTable() {}

}  // namespace kelm
