// The headless station: the real main loop on the virtual backend, a temporary station directory
// made from data/ with the configuration file tests/data/CFIG821.KEL (a plain NOCALL station
// without ports), scripted keys at virtual times, and the screen model to read. Tests create one
// `Station` each; it resets the global state and restores the previous backend when destroyed.
#pragma once

#include <memory>
#include <string>

#include "station/mainloop.h"

#include "core/state.h"
#include "platform/screen.h"
#include "platform/virtual_backend.h"

namespace kelm::testing {

class Station {
 public:
  // A fresh station at virtual time `epoch` (default 2027-01-01 10:00:00 UTC, local = UTC).
  explicit Station(double epoch = 1798797600.0);
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  // Runs the start-up sequence (no loop) with the "/" switch text `commandLine`, and then the
  // TNC's set-up, which the loop runs as a job, to its end: the tests go on from a set-up TNC.
  void Start(const std::string& commandLine = "", const StartOptions& options = {});
  // The start-up sequence alone: the TNC's set-up is left to the loop's passes.
  void StartLeavingTheTncSetUpToTheLoop(const std::string& commandLine = "", const StartOptions& options = {});
  // Runs main-loop passes until `seconds` of virtual time have passed (or the station quits).
  void RunFor(double seconds);
  // Runs one pass.
  void Pass();

  // Keys: one text each, delivered at once or `delay` seconds from now.
  void Key(const std::string& key, double delay = 0);
  // Every character of `keys` as one key, delivered at once.
  void Type(const std::string& keys);

  platform::VirtualBackend& vb() { return *vb_; }
  double Epoch() const;
  // Seconds since local midnight now.
  float Clock() const;
  std::string Row(int row) const { return platform::Screen().Row(row); }
  std::string Read(int row, int col, int len) const { return platform::Screen().Read(row, col, len); }
  std::string Dump() const { return platform::Screen().Dump(); }
  // The temporary station directory.
  const std::string& Dir() const { return dir_; }
  // Writes a file into the station directory (DOS name) or deletes it.
  void WriteFile(const std::string& dosName, const std::string& content);
  void RemoveFile(const std::string& dosName);

 private:
  platform::VirtualBackend* vb_;
  std::unique_ptr<platform::Backend> previous_;
  std::string dir_;
};

}  // namespace kelm::testing
