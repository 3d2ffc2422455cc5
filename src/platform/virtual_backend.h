// The virtual backend: a virtual clock, scripted keys and recorded tones. Idle() advances the clock
// to the next scripted event (a key or a channel's input) instead of sleeping, so an hour of
// station time runs in milliseconds. Used by the test harness and the batch decoder.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kelm::platform {

class VirtualBackend : public Backend {
 public:
  // Starts the virtual clock at `epoch` (seconds since the epoch, UTC) with a local offset.
  explicit VirtualBackend(double epoch = 1798761600.0 /* 2027-01-01T00:00:00Z */, int localOffset = 0)
      : now_(epoch), localOffset_(localOffset) {}

  double EpochNow() override { return now_; }
  int LocalOffsetSeconds(double) override { return localOffset_; }
  std::string ReadKeyNoWait() override;
  void Idle(double maxSeconds) override;
  void IdleChannels(double maxSeconds) override;
  void Tone(double frequency, double ticks) override;
  int RunShell(const std::string& command) override;
  bool IsVirtual() const override { return true; }
  std::vector<std::string> SerialDevices() override { return serialDevices; }
  bool DevicePresent(const std::string& path) override {
    return std::find(missingDevices.begin(), missingDevices.end(), path) == missingDevices.end();
  }
  // The devices the station finds plugged in, and the device paths that are not there (every
  // other one stands for a scripted device and is there).
  std::vector<std::string> serialDevices, missingDevices;
  int TerminalRows() override { return terminalRows; }
  int TerminalCols() override { return terminalCols; }

  // Scripting.
  void SetTime(double epoch) { now_ = epoch; }
  void Advance(double seconds) { now_ += seconds; }
  // A key text delivered when the clock reaches `atEpoch`.
  void ScriptKey(double atEpoch, std::string key);
  // Keys delivered at once, one per read (a UTF-8 character is one key).
  void TypeKeys(const std::string& keys);
  bool KeysPending() const { return !keys_.empty(); }

  struct ToneRecord {
    double at, frequency, ticks;  // epoch seconds, Hz (0 silence), PC clock ticks
  };
  std::vector<ToneRecord> tones;
  std::vector<std::string> shellCommands;  // commands the program ran
  double idleSeconds = 0;                  // total virtual time spent idle
  int idleCalls = 0;                       // how often Idle was called
  // A test that waits past this virtual time is stuck (a question nobody answers): Idle throws.
  double deadline = 1e300;
  // When true, tones advance the virtual clock by their length as a real speaker would.
  bool tonesTakeTime = true;
  int terminalRows = 25;  // the size of the terminal the station is shown on
  int terminalCols = 80;
  // Called with each key as it is read, before the station acts on it (a test looks at the screen
  // the key meets: an open question or menu).
  std::function<void(const std::string&)> onKeyRead;

 private:
  struct Key {
    double at;
    std::string key;
  };
  std::deque<Key> keys_;
  double now_;
  int localOffset_;
};

// The installed backend when it is the virtual one, else nullptr.
VirtualBackend* Virtual();

}  // namespace kelm::platform
