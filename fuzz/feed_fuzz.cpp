// Fuzz target: arbitrary bytes from a network feed server through the feed's line splitter, its
// login-response and keep-alive handling, and the whole receive path, on the virtual clock. A byte
// pair FF FE in the input is a pause of 25 s (two pauses in a row let the link fall silent and be
// made again); every other byte arrives as it stands. After each input the pending bytes must be
// bounded and the phase one the link can be in.
// Build: CXX=clang++ cmake -S . -B build-fuzz -DKELM_FUZZ=ON -DKELM_SANITIZE=ON -DKELM_TESTS=OFF
// Run:   build-fuzz/feed_fuzz -dict=fuzz/receive.dict fuzz/corpus/feed
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/channel.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"
#include "serial/feed.h"
#include "serial/serial_state.h"

namespace {

constexpr double Start = 1800540300.0;  // 2027-01-21T14:05:00Z
constexpr double PauseSeconds = 25;

kelm::platform::VirtualBackend* gClock = nullptr;

void Prepare() {
  auto vb = std::make_unique<kelm::platform::VirtualBackend>(Start, 0);
  vb->tonesTakeTime = false;
  gClock = vb.get();
  kelm::platform::InstallPlatform(std::move(vb));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gClock) Prepare();
  kelm::ResetStation();
  // The backend lives across inputs and records every tone played: the last input's Morse alerts
  // go, or the record grows with every run (past 1 GB in a few minutes of fuzzing).
  gClock->tones.clear();
  kelm::G.set.StreetOutputOn = false;
  kelm::G.set.MyCall = "N0FUZ";
  kelm::G.set.FeedPasscode = "12345";
  kelm::G.set.FeedSendOn = true;
  kelm::G.set.FeedServer = "feed.example:14580";

  // The input's pieces, each due PauseSeconds after the one before.
  std::vector<std::pair<double, std::string>> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (i + 1 < size && data[i] == 0xFF && data[i + 1] == 0xFE) {
      pieces.emplace_back(pieces.back().first + PauseSeconds, "");
      ++i;
      continue;
    }
    pieces.back().second += char(data[i]);
  }
  bool served = false;
  kelm::G.ser.Feed.Connector = [&](const std::string&, const std::string&) -> std::unique_ptr<kelm::platform::Channel> {
    auto ch = std::make_unique<kelm::platform::FakeChannel>();
    if (!served) {  // the first connection gets the input; later ones stay silent
      for (const auto& [at, bytes] : pieces) ch->Script(kelm::platform::EpochNow() + at, bytes);
      served = true;
    }
    return ch;
  };
  const double end = kelm::platform::EpochNow() + pieces.back().first + 2 * kelm::FeedSilenceSeconds;
  while (kelm::platform::EpochNow() < end) {
    kelm::FeedStep();
    if (kelm::G.ser.Feed.Pending.size() > kelm::FeedMaxPendingBytes + size) std::abort();
    kelm::platform::Idle(kelm::FeedHasWork() ? 0 : std::min(5.0, kelm::FeedSecondsToNextStep()));
  }
  kelm::FeedTransmit("=0000.00N/00000.00W-fuzz");
  kelm::CloseFeed();
  return 0;
}
