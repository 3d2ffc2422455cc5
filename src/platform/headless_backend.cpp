// The headless real backend (see headless_backend.h).
#include "platform/headless_backend.h"

#include "platform/posix.h"

namespace kelm::platform {

// Forwards clock, waiting and shell calls to the shared POSIX helpers; the tone sink is its only
// state, and Idle passes no descriptor of its own.
HeadlessBackend::HeadlessBackend(const SpeakerOptions& speaker) : speaker_(MakeSpeaker(speaker)) {}

double HeadlessBackend::EpochNow() {
  return RealEpochNow();
}
int HeadlessBackend::LocalOffsetSeconds(double epoch) {
  return RealLocalOffset(epoch);
}

void HeadlessBackend::Idle(double maxSeconds) {
  WaitForInput(-1, maxSeconds);
}

void HeadlessBackend::Tone(double frequency, double ticks) {
  // With no sink a tone is simply dropped.
  if (speaker_ && ticks > 0) speaker_->Play(frequency, ticks);
}

int HeadlessBackend::RunShell(const std::string& command) {
  return RunCommand(command);
}

}  // namespace kelm::platform
