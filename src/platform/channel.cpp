// The scripted fake channel (see channel.h).
#include "platform/channel.h"

#include <algorithm>

namespace kelm::platform {

Channel::~Channel() = default;

void FakeChannel::Script(double atEpoch, std::string bytes) {
  auto it = std::upper_bound(script_.begin(), script_.end(), atEpoch,
                             [](double t, const Pending& p) { return t < p.at; });
  script_.insert(it, Pending{atEpoch, std::move(bytes)});
}

void FakeChannel::Inject(std::string bytes) { buffer_ += bytes; }

void FakeChannel::FailWrite(int nth, int errorNumber, bool sticky) {
  failCountdown_ = nth;
  failError_ = errorNumber;
  failSticky_ = sticky;
}

void FakeChannel::Deliver() {
  const double now = EpochNow();
  while (!script_.empty() && script_.front().at <= now) {
    buffer_ += script_.front().bytes;
    script_.pop_front();
  }
}

int FakeChannel::BytesWaiting() {
  Deliver();
  return int(buffer_.size());
}

std::string FakeChannel::ReadAll() {
  Deliver();
  std::string out;
  out.swap(buffer_);
  return out;
}

std::string FakeChannel::Read(int max) {
  Deliver();
  const size_t n = std::min(buffer_.size(), size_t(max < 0 ? 0 : max));
  std::string out = buffer_.substr(0, n);
  buffer_.erase(0, n);
  return out;
}

int FakeChannel::Write(std::string_view bytes) {
  if (failCountdown_ > 0 && --failCountdown_ == 0) {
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
  return std::min(next, healthy_ && hangUpAt_ > EpochNow() ? hangUpAt_ : 1e300);
}

}  // namespace kelm::platform
