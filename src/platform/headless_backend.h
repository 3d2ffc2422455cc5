// The real clock without a terminal: poll()-based waiting on the registered channels, tones to the
// speaker, no keyboard and no screen. For the batch decoder (kelm --decode) and the tools.
// Entry point: HeadlessBackend. Called by: main() and tools.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/speaker.h"

namespace kelm::platform {

class HeadlessBackend : public Backend {
 public:
  // Tones go where `speaker` says; by default nowhere.
  explicit HeadlessBackend(const SpeakerOptions& speaker = {false, ""});

  double EpochNow() override;
  int LocalOffsetSeconds(double epoch) override;
  // There is no keyboard: always "".
  std::string ReadKeyNoWait() override { return ""; }
  // Blocks in poll() on the registered channels for at most `maxSeconds`.
  void Idle(double maxSeconds) override;
  void Tone(double frequency, double ticks) override;
  // Runs the command with the process's own standard descriptors.
  int RunShell(const std::string& command) override;

 private:
  std::unique_ptr<ToneSink> speaker_;
};

}  // namespace kelm::platform
