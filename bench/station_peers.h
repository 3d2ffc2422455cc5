// What the benchmarks of the real binary put around the station: a text TNC on a pseudo-terminal
// (it floods the station, answers its commands, logs every frame it is given to send, and sends
// messages to the station on a schedule), the station's own terminal read all the time as a
// terminal emulator would (a probe waits for a text to appear in it), and the figures of a run.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelm::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The master side of a new pseudo-terminal; its slave is the port the station opens.
struct MasterPty {
  int fd = -1;
  std::string slave;
  MasterPty() {
    fd = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(fd);
    unlockpt(fd);
    char name[128] = {};
    ptsname_r(fd, name, sizeof name);
    slave = name;
  }
  ~MasterPty() {
    if (fd >= 0) close(fd);
  }
  MasterPty(const MasterPty&) = delete;
  MasterPty& operator=(const MasterPty&) = delete;
  void WriteAll(const std::string& s) const {
    for (size_t done = 0; done < s.size();) {
      const ssize_t n = write(fd, s.data() + done, s.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }
};

// A text TNC on a pseudo-terminal, run by a thread of its own. In converse mode every line the
// station writes is a frame, logged with its time; Ctrl-C enters command mode, where each command
// is echoed and answered with the prompt "cmd:" until "conv". Meanwhile it floods the station with
// `flood(i)` at `linesPerSecond` (in command mode too: the hardest case for the station's reader)
// and, every `messageEvery` seconds, sends `message(k)` (k from 1), a message to the station.
// Both begin once the station has opened its port and set it up: a pseudo-terminal keeps what is
// written to it before that in the cooked mode it is made in (its CR LF turned into two LFs, so the
// station reads two lines as one), where a serial line would carry nothing to a port nobody opened.
class ScriptedTnc {
 public:
  struct Frame {
    Clock::time_point at;
    std::string text;
  };
  struct Event {  // command mode entered or left
    Clock::time_point at;
    bool command;
  };

  ScriptedTnc(double linesPerSecond, std::function<std::string(long)> flood, double messageEvery = 0,
              std::function<std::string(int)> message = {})
      : rate_(linesPerSecond), flood_(std::move(flood)), messageEvery_(messageEvery), message_(std::move(message)) {}
  ~ScriptedTnc() { Stop(); }
  const std::string& SlavePath() const { return pty_.slave; }

  void Start() {
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  // Writes `line` (with its CR LF) to the station as the TNC prints a heard frame; its time.
  Clock::time_point Send(const std::string& line) {
    std::lock_guard<std::mutex> lock(write_);
    const auto at = Clock::now();
    pty_.WriteAll(line + "\r\n");
    return at;
  }
  // The flood pauses (the probes of a run without one) or goes on.
  void Flooding(bool on) { flooding_ = on; }
  long Flooded() const { return flooded_; }
  int MessagesSent() const { return messages_; }
  // When message k was sent.
  Clock::time_point MessageSentAt(int k) const {
    std::lock_guard<std::mutex> lock(log_);
    return k >= 1 && size_t(k) <= messageTimes_.size() ? messageTimes_[size_t(k - 1)] : Clock::time_point{};
  }
  std::vector<Frame> Frames() const {
    std::lock_guard<std::mutex> lock(log_);
    return frames_;
  }
  std::vector<Event> Events() const {
    std::lock_guard<std::mutex> lock(log_);
    return events_;
  }
  bool InCommandMode() const { return command_; }

 private:
  // The station has opened the port: it left the cooked mode a new pseudo-terminal starts in.
  bool PortOpened() const {
    termios tio{};
    return tcgetattr(pty_.fd, &tio) == 0 && !(tio.c_lflag & ICANON);
  }
  void Run() {
    while (running_ && !PortOpened()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto next = Clock::now();
    auto nextMessage = next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(messageEvery_));
    std::string heard;
    char buf[4096];
    long i = 0;
    while (running_) {
      pollfd p{pty_.fd, POLLIN, 0};
      const auto now = Clock::now();
      auto due = next;
      if (messageEvery_ > 0) due = std::min(due, nextMessage);
      const int wait = std::max(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count()));
      if (poll(&p, 1, std::min(wait, 50)) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(pty_.fd, buf, sizeof buf);
        for (ssize_t k = 0; k < n; ++k) Take(buf[k], heard);
      }
      if (flooding_ && rate_ > 0 && Clock::now() >= next) {
        Send(flood_(i++));
        flooded_ += 1;
        next += std::chrono::microseconds(long(1e6 / rate_));
        if (Clock::now() > next + std::chrono::seconds(1)) next = Clock::now();  // never a burst to catch up
      } else if (!flooding_) {
        next = Clock::now() + std::chrono::milliseconds(50);
      }
      if (messageEvery_ > 0 && Clock::now() >= nextMessage) {
        const int k = messages_ + 1;
        const auto at = Send(message_(k));
        {
          std::lock_guard<std::mutex> lock(log_);
          messageTimes_.push_back(at);
        }
        messages_ = k;
        nextMessage += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(messageEvery_));
      }
    }
  }
  void Take(char c, std::string& heard) {
    if (c == 3) {
      command_ = true;
      heard.clear();
      Note(true);
      Send("\r\ncmd:");
      return;
    }
    if (c == '\n') return;
    if (c != '\r') {
      heard += c;
      return;
    }
    if (command_) {
      const bool conv = heard == "conv" || heard == "CONV";
      std::lock_guard<std::mutex> lock(write_);
      pty_.WriteAll("\r\n" + heard + "\r\n" + (conv ? "" : "cmd:"));
      if (conv) {
        command_ = false;
        Note(false);
      }
    } else if (!heard.empty()) {
      std::lock_guard<std::mutex> lock(log_);
      frames_.push_back({Clock::now(), heard});
    }
    heard.clear();
  }
  void Note(bool command) {
    std::lock_guard<std::mutex> lock(log_);
    events_.push_back({Clock::now(), command});
  }

  MasterPty pty_;
  double rate_;
  std::function<std::string(long)> flood_;
  double messageEvery_;
  std::function<std::string(int)> message_;
  std::thread thread_;
  std::atomic<bool> running_{false}, flooding_{true}, command_{false};
  std::atomic<long> flooded_{0};
  std::atomic<int> messages_{0};
  mutable std::mutex write_, log_;
  std::vector<Clock::time_point> messageTimes_;
  std::vector<Frame> frames_;
  std::vector<Event> events_;
};

// The station's terminal, read all the time by a thread of its own (as a terminal emulator reads
// it, so the station never waits to write its screen); a probe marks the output and waits for a
// text to appear after the mark.
class StationScreen {
 public:
  explicit StationScreen(int fd) : fd_(fd) { thread_ = std::thread([this] { Run(); }); }
  ~StationScreen() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  void Mark() {
    std::lock_guard<std::mutex> lock(m_);
    seen_.clear();
    chunks_.clear();
  }
  // Waits until `marker` appears in the output since Mark() or `timeout` seconds pass; true with
  // the time the bytes that completed it were read.
  bool WaitFor(const std::string& marker, double timeout, Clock::time_point& at) {
    std::unique_lock<std::mutex> lock(m_);
    const auto giveUp = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    size_t from = 0;
    for (;;) {
      const size_t found = seen_.find(marker, from);
      if (found != std::string::npos) {
        const size_t end = found + marker.size();
        at = std::find_if(chunks_.begin(), chunks_.end(), [end](const auto& c) { return c.first >= end; })->second;
        return true;
      }
      from = seen_.size() >= marker.size() ? seen_.size() - marker.size() + 1 : 0;
      if (cv_.wait_until(lock, giveUp) == std::cv_status::timeout && seen_.find(marker, from) == std::string::npos)
        return false;
    }
  }
  // The time the first text `prefix` + a number of at least `least` appeared since Mark(), if one did.
  bool FirstNumberFrom(const std::string& prefix, long least, Clock::time_point& at) {
    std::lock_guard<std::mutex> lock(m_);
    for (size_t found = seen_.find(prefix); found != std::string::npos; found = seen_.find(prefix, found + 1)) {
      const size_t digits = found + prefix.size();
      size_t end = digits;
      while (end < seen_.size() && seen_[end] >= '0' && seen_[end] <= '9') ++end;
      if (end == digits || end == seen_.size() || std::atol(seen_.c_str() + digits) < least) continue;
      at = std::find_if(chunks_.begin(), chunks_.end(), [end](const auto& c) { return c.first >= end; })->second;
      return true;
    }
    return false;
  }
  void Write(const std::string& keys) const {
    if (write(fd_, keys.data(), keys.size()) < 0) return;
  }

 private:
  void Run() {
    char buf[16384];
    while (running_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;
      {
        std::lock_guard<std::mutex> lock(m_);
        if (seen_.size() > (8u << 20)) {  // nobody looks this far back
          seen_.clear();
          chunks_.clear();
        }
        seen_.append(buf, size_t(n));
        chunks_.push_back({seen_.size(), Clock::now()});
      }
      cv_.notify_all();
    }
  }
  int fd_;
  std::thread thread_;
  std::atomic<bool> running_{true};
  std::mutex m_;
  std::condition_variable cv_;
  std::string seen_;
  std::vector<std::pair<size_t, Clock::time_point>> chunks_;  // where each read ended, and when
};

struct Stats {
  double median = 0, p99 = 0, max = 0;
  size_t maxAt = 0;  // index of the slowest sample
};
inline Stats Summary(const std::vector<double>& samples) {
  Stats s;
  if (samples.empty()) return s;
  std::vector<double> v = samples;
  std::sort(v.begin(), v.end());
  auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
  s.median = at(0.5);
  s.p99 = at(0.99);
  s.max = v.back();
  s.maxAt = size_t(std::max_element(samples.begin(), samples.end()) - samples.begin());
  return s;
}

// A process's CPU time (user and system), seconds.
inline double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = all.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> f;
  std::string cur;
  for (size_t i = close + 2; i < all.size(); ++i) {
    if (all[i] == ' ') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur += all[i];
    }
  }
  if (f.size() < 13) return 0;
  return double(std::stol(f[11]) + std::stol(f[12])) / double(sysconf(_SC_CLK_TCK));  // utime, stime
}

}  // namespace kelm::bench
