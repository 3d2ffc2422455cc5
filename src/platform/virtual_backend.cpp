// The virtual backend (see virtual_backend.h).
#include "platform/virtual_backend.h"

#include <algorithm>
#include <stdexcept>

#include "text/utf8.h"

namespace kelm::platform {

// Keys come out in queue order, and one is due once its time is at or before the clock. It leaves
// the queue before onKeyRead runs, so the callback sees only the keys still to come.
std::string VirtualBackend::ReadKeyNoWait() {
  if (keys_.empty() || keys_.front().at > now_) return "";
  std::string k = std::move(keys_.front().key);
  keys_.pop_front();
  if (onKeyRead) onKeyRead(k);
  return k;
}

// The clock jumps to the earliest of the limit, the front key and the channels' next events. At
// 100 with a limit of 5 and a key at 102, it stops at 102 and adds 2 to idleSeconds. The inner max
// keeps an overdue event from turning the clock back.
void VirtualBackend::Idle(double maxSeconds) {
  ++idleCalls;
  if (maxSeconds < 0) maxSeconds = 0;
  double until = now_ + maxSeconds;
  if (!keys_.empty()) until = std::min(until, std::max(now_, keys_.front().at));
  for (Waitable* w : Waitables()) until = std::min(until, std::max(now_, w->NextEventTime()));
  idleSeconds += until - now_;
  now_ = until;
  if (now_ > deadline) throw std::runtime_error("virtual time ran past the test's deadline");
}

// Scripted keys don't shorten this wait; a key that falls due meanwhile stays queued.
void VirtualBackend::IdleChannels(double maxSeconds) {
  ++idleCalls;
  if (maxSeconds < 0) maxSeconds = 0;
  double until = now_ + maxSeconds;
  for (Waitable* w : Waitables()) until = std::min(until, std::max(now_, w->NextEventTime()));
  idleSeconds += until - now_;
  now_ = until;
  if (now_ > deadline) throw std::runtime_error("virtual time ran past the test's deadline");
}

void VirtualBackend::Tone(double frequency, double ticks) {
  tones.push_back({now_, frequency, ticks});
  if (tonesTakeTime && ticks > 0) now_ += ticks / TicksPerSecond;
}

int VirtualBackend::RunShell(const std::string& command) {
  shellCommands.push_back(command);
  return 0;
}

void VirtualBackend::ScriptKey(double atEpoch, std::string key) {
  // upper_bound lands after keys of equal time, so keys scripted for the same moment are read in
  // scripting order.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), atEpoch,
                             [](double t, const Key& k) { return t < k.at; });
  keys_.insert(it, Key{atEpoch, std::move(key)});
}

void VirtualBackend::TypeKeys(const std::string& keys) {
  // A UTF-8 character is one key, as the terminal's key decoder gives it.
  for (size_t i = 0; i < keys.size();) {
    // At least one byte is taken, so the loop ends even if the decoder reports length 0.
    const int n = std::max(1, text::Utf8At(keys, i).length);
    keys_.push_back(Key{now_, keys.substr(i, size_t(n))});
    i += size_t(n);
  }
}

VirtualBackend* Virtual() { return dynamic_cast<VirtualBackend*>(&Platform()); }

}  // namespace kelm::platform
