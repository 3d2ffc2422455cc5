// The scripted fake channel (see channel.h).
#include "platform/channel.h"

#include <algorithm>
#include <limits>

namespace kelm::platform {

// Keeps received bytes in a string with a moving read offset, and simulates a device on top of it
// from a time-ordered script. Every buffered read calls Drain() first, which in the fake moves the
// due script entries into the buffer. Writes only get recorded, unless a countdown makes them
// fail.
Channel::~Channel() = default;

void ReadBuffer::Clear() {
  bytes_.clear();
  head_ = 0;
}

std::string ReadBuffer::TakeAll() {
  std::string out;
  if (head_ == 0)
    out.swap(bytes_);
  else
    out = bytes_.substr(head_);
  Clear();
  return out;
}

std::string ReadBuffer::Take(int max) {
  // A negative max becomes 0 before the cast; cast directly, it would turn into a huge size and
  // take everything.
  const size_t n = std::min(Size(), size_t(std::max(max, 0)));
  std::string out = bytes_.substr(head_, n);
  head_ += n;
  if (head_ == bytes_.size()) {
    Clear();
  } else if (head_ > 65536 && head_ > bytes_.size() / 2) {  // much taken from the front: drop it
    // With 70000 of 100000 bytes taken, the remaining 30000 move to the front; waiting for both
    // limits keeps small reads from shifting the string each time.
    bytes_.erase(0, head_);
    head_ = 0;
  }
  return out;
}

int BufferedChannel::BytesWaiting() {
  Drain();
  return int(std::min(received_.Size(), size_t(std::numeric_limits<int>::max())));
}

std::string BufferedChannel::ReadAll() {
  Drain();
  return received_.TakeAll();
}

std::string BufferedChannel::Read(int max) {
  Drain();
  return received_.Take(max);
}

void FakeChannel::Script(double atEpoch, std::string bytes) {
  // upper_bound places an entry after those with the same time, so they arrive in the order
  // scripted.
  auto it = std::upper_bound(script_.begin(), script_.end(), atEpoch,
                             [](double t, const Pending& p) { return t < p.at; });
  script_.insert(it, Pending{atEpoch, std::move(bytes)});
}

void FakeChannel::Inject(std::string bytes) {
  received_.Append(bytes);
}

void FakeChannel::FailWrite(int nth, int errorNumber, bool sticky) {
  failCountdown_ = nth;
  failError_ = errorNumber;
  failSticky_ = sticky;
}

void FakeChannel::Deliver() {
  const double now = EpochNow();
  while (!script_.empty() && script_.front().at <= now) {
    received_.Append(script_.front().bytes);
    script_.pop_front();
  }
}

int FakeChannel::Write(std::string_view bytes) {
  if (failCountdown_ > 0 && --failCountdown_ == 0) {
    // Re-arming at 1 makes the next write count down to 0 and fail too.
    if (failSticky_) failCountdown_ = 1;
    return failError_;
  }
  writes_.push_back({EpochNow(), std::string(bytes)});
  return 0;
}

std::string FakeChannel::Written() const {
  std::string all;
  for (const auto& w : writes_) all += w.bytes;
  return all;
}

bool FakeChannel::Healthy() const { return healthy_ && EpochNow() < hangUpAt_; }

double FakeChannel::NextEventTime() const {
  const double next = script_.empty() ? 1e300 : script_.front().at;
  // A hang-up already past is left out, so it is not reported as an upcoming event.
  return std::min(next, healthy_ && hangUpAt_ > EpochNow() ? hangUpAt_ : 1e300);
}

}  // namespace kelm::platform
