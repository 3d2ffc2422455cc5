// The simulated TNC's behaviour, apart from any device: the command interpreter of a
// TAPR-compatible TNC (Ctrl-C gives the "cmd:" prompt; MYCALL, UNPROTO, MYALIAS, BTEXT, BEACON,
// DISCONNE, CONVERSE/K, ECHO, FLOW, MCON and the other settings the station sends are answered as
// such a TNC answers them), converse mode (every line typed becomes one UI frame from MYCALL to the
// UNPROTO destination and path), the TNC's own beacon, and the printing of heard frames as monitor
// lines in the format the settings choose. Frames heard while the TNC is in command mode are held
// until it returns to converse mode. Used by: tncsim's main loop.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tncsim {

// One UI frame the TNC sent on the air.
struct Frame {
  std::string from, to, path, text;  // path: digipeaters separated by "," ("" none)
  int radioPort = 1;                 // 1, or 2 after a port-switch code ("~a" or "|0")
  // The frame as a monitor line: FROM>TO,PATH:text.
  std::string MonitorLine() const;
};

class SimTnc {
 public:
  SimTnc();
  // Bytes the station wrote, at `now` (seconds, any steady clock).
  void Input(std::string_view bytes, double now);
  // A frame heard on the air, as a monitor line «FROM>TO,PATH:payload»: printed in converse mode,
  // held in command mode, dropped with MONITOR OFF. Without `lineEnd` the line end is left off.
  void Heard(std::string_view monitorLine, bool lineEnd = true);
  // Raw bytes to the station as they are (fault injection), whatever the mode.
  void Raw(std::string_view bytes) { out_ += bytes; }
  // The TNC's own timers (the beacon); returns the time of the next one.
  double Tick(double now);

  // What the TNC printed since the last call, and how much of it there is.
  std::string TakeOutput();
  size_t Pending() const { return out_.size(); }
  // Frames the TNC sent since the last call.
  std::vector<Frame> TakeFrames();
  // What the station typed in command mode since the last call, each with the time its last
  // character arrived: "^C" for a Ctrl-C, else the command line as typed.
  struct TypedLine {
    double time;
    std::string text;
  };
  std::vector<TypedLine> TakeCommands() { return std::exchange(commands_, {}); }

  bool InCommandMode() const { return commandMode_; }
  const std::string& MyCall() const { return values_.at("MYCALL"); }
  // A setting's value as the TNC would show it ("" unknown), and setting it directly.
  std::string Value(const std::string& name) const;
  void Set(const std::string& name, const std::string& value) { values_[name] = value; }

 private:
  void CommandChar(char c, double now);
  void ConverseChar(char c, double now);
  void RunCommand(const std::string& line, double now);
  void SendFrame(std::string text);
  void EnterConverse();
  void Print(std::string_view s) { out_ += s; }
  std::string Eol() const;
  std::string FormatMonitor(std::string_view line) const;

  bool commandMode_ = false;
  std::string line_;                          // the line being typed
  std::map<std::string, std::string> values_;  // settings by full command name
  std::vector<std::string> held_;             // monitor lines held while in command mode
  std::string out_;
  std::vector<Frame> frames_;
  std::vector<TypedLine> commands_;
  int radioPort_ = 1;
  double beaconEvery_ = 0, nextBeacon_ = 0;   // seconds; 0 no beacon
};

}  // namespace tncsim
