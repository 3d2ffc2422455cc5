// What the operator of a busy station feels, on the real binary: the station on a pseudo-terminal
// of its own, its TNC port on a second pseudo-terminal played by this benchmark. The benchmark's
// TNC answers the station's commands with its prompt, floods the station with the churning
// 5,000-call corpus (so the table stays full with 302 stations), and now and then sends a message
// to the station, which the station acknowledges: transmissions go on all through the run.
// Measured, interleaved at random moments:
// - key to screen: a key (L and H in turn, two list pages) written to the station's terminal, to
//   the first bytes of the new page's title arriving from it;
// - TNC line to screen: a monitor line written to the TNC port, to the first byte of its echo on
//   the status row (the line carries a character that no other line and no page shows).
// Each reports its median, 99th percentile and maximum over range(0) samples.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_station.h"
#include "receive_corpus.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The benchmark's TNC: the master side of a pseudo-terminal whose slave the station opens.
class BenchTnc {
 public:
  explicit BenchTnc(double floodLinesPerSecond) : rate_(floodLinesPerSecond) {
    fd_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(fd_);
    unlockpt(fd_);
    char name[128] = {};
    ptsname_r(fd_, name, sizeof name);
    slave_ = name;
    // The flood: the churning corpus without the lines a terminal would mangle and without the
    // probe's marker character.
    for (std::string& l : kelm::bench::MakeChurningCorpus(20000, 9)) {
      bool plain = l.size() < 200;
      for (unsigned char c : l) plain = plain && c >= 32 && c < 126;
      if (plain) flood_.push_back(l + "\r\n");
    }
  }
  ~BenchTnc() {
    Stop();
    if (fd_ >= 0) close(fd_);
  }
  const std::string& SlavePath() const { return slave_; }

  void Start() {
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }
  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  // Writes `line` to the station as the TNC would; the time it was written.
  Clock::time_point Send(const std::string& line) {
    std::lock_guard<std::mutex> lock(writeMutex_);
    const auto at = Clock::now();
    WriteAll(line);
    return at;
  }
  long Acks() const { return acks_; }
  long Flooded() const { return flooded_; }

 private:
  void WriteAll(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
      const ssize_t n = write(fd_, s.data() + done, s.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }
  void Run() {
    auto next = Clock::now();
    auto nextMessage = next + std::chrono::seconds(2);
    size_t i = 0;
    int msg = 0;
    bool command = false;
    std::string heard;
    char buf[4096];
    while (running_) {
      pollfd p{fd_, POLLIN, 0};
      const auto now = Clock::now();
      const int wait = std::max(0, int(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()));
      if (poll(&p, 1, wait) > 0 && (p.revents & POLLIN)) {
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n <= 0) continue;
        // Command mode after a Ctrl-C: each command line gets the prompt; "conv" leaves it.
        for (ssize_t k = 0; k < n; ++k) {
          const char c = buf[k];
          if (c == 3) {
            command = true;
            heard.clear();
            Send("\r\ncmd:");
          } else if (c == '\r') {
            if (command) {
              const bool conv = heard == "conv" || heard == "CONV";
              Send("\r\n" + heard + "\r\n" + (conv ? "" : "cmd:"));
              command = !conv;
            } else if (heard.find(":ack") != std::string::npos) {
              acks_ += 1;
            }
            heard.clear();
          } else {
            heard += c;
          }
        }
      }
      if (Clock::now() >= next) {
        Send(flood_[i++ % flood_.size()]);
        flooded_ += 1;
        next += std::chrono::microseconds(long(1e6 / rate_));
        if (Clock::now() > next + std::chrono::seconds(1)) next = Clock::now();  // never a burst to catch up
      }
      if (Clock::now() >= nextMessage) {  // a message to the station: it answers with an acknowledgement
        Send("N0MSG>KELM,WIDE2-1::NOCALL   :bench message {" + std::to_string(++msg % 100) + "\r\n");
        nextMessage += std::chrono::seconds(2);
      }
    }
  }

  int fd_ = -1;
  std::string slave_;
  double rate_;
  std::vector<std::string> flood_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::mutex writeMutex_;
  std::atomic<long> acks_{0}, flooded_{0};
};

// The station's terminal: what it writes is collected, and a probe waits for a marker in it.
struct Terminal {
  int fd = -1;
  std::string seen;  // output since the last Mark()
  void Mark() { seen.clear(); }
  // Reads until `marker` appears in the output since Mark() or `timeout` seconds pass; the time
  // it appeared, or nothing.
  bool WaitFor(const std::string& marker, double timeout, Clock::time_point& at) {
    const auto give_up = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeout));
    char buf[8192];
    for (;;) {
      const auto now = Clock::now();
      if (now >= give_up) return false;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5) > 0) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        const size_t before = seen.size();
        seen.append(buf, size_t(n));
        if (seen.find(marker, before >= marker.size() ? before - marker.size() + 1 : 0) != std::string::npos) {
          at = Clock::now();
          return true;
        }
      }
    }
  }
  void Drain(int quietMs) {
    char buf[8192];
    pollfd p{fd, POLLIN, 0};
    const auto until = Clock::now() + std::chrono::milliseconds(quietMs * 20);
    while (Clock::now() < until && poll(&p, 1, quietMs) > 0)
      if (read(fd, buf, sizeof buf) <= 0) return;
  }
};

struct Stats {
  double median, p99, max;
};
Stats Summary(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {0, 0, 0};
  auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))]; };
  return {at(0.5), at(0.99), v.back()};
}

// range(0) samples of each kind, range(1) flood lines per second.
void BM_LiveKeyAndLineToScreen(benchmark::State& state) {
  const int samples = int(state.range(0));
  BenchTnc tnc(double(state.range(1)));
  const std::string dir = kelm::bench::StationWithTnc(tnc.SlavePath());
  Terminal term;
  const pid_t pid = kelm::bench::StartStationOnPty(dir, {}, term.fd);
  tnc.Start();
  term.Drain(500);  // start-up, the TNC set up, the table filling
  // The flood fills the table before the measurement starts.
  for (int i = 0; i < 200 && tnc.Flooded() < 2000; ++i) term.Drain(20);

  std::vector<double> keys, lines;
  int keyMisses = 0, lineMisses = 0;
  std::mt19937 rng(3);
  for (auto _ : state) {
    for (int i = 0; i < samples; ++i) {
      // A key: the list pages in turn, each answered by its title.
      const bool latest = i % 2 == 0;
      term.Mark();
      const auto sent = Clock::now();
      if (write(term.fd, latest ? "L" : "H", 1) != 1) break;
      Clock::time_point shown;
      if (term.WaitFor(latest ? "LATEST STATUS" : "HEARD @", 3, shown))
        keys.push_back(Seconds(sent, shown));
      else
        ++keyMisses;
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng() % 15));
      // A heard line: its echo on the status row.
      term.Mark();
      std::ostringstream probe;
      probe << "PRB" << (i % 10000) << ">KELM,WIDE1-1:>probe ~~~~ " << i << "\r\n";
      const auto written = tnc.Send(probe.str());
      if (term.WaitFor("~~", 3, shown))
        lines.push_back(Seconds(written, shown));
      else
        ++lineMisses;
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng() % 15));
    }
  }
  // The station's peak memory (VmHWM, kB) and its memory now (VmRSS), after the whole run.
  auto memoryKb = [pid](const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind(field + ":", 0) == 0) return std::atof(line.c_str() + field.size() + 1);
    return 0.0;
  };
  state.counters["station_peak_rss_kb"] = memoryKb("VmHWM");
  state.counters["station_rss_kb"] = memoryKb("VmRSS");
  tnc.Stop();
  kelm::bench::StopChild(pid);
  close(term.fd);
  kelm::bench::RemoveStationDir(dir);

  const Stats k = Summary(keys), l = Summary(lines);
  state.counters["key_median_ms"] = k.median * 1e3;
  state.counters["key_p99_ms"] = k.p99 * 1e3;
  state.counters["key_max_ms"] = k.max * 1e3;
  state.counters["key_samples"] = double(keys.size());
  state.counters["key_misses"] = keyMisses;
  state.counters["line_median_ms"] = l.median * 1e3;
  state.counters["line_p99_ms"] = l.p99 * 1e3;
  state.counters["line_max_ms"] = l.max * 1e3;
  state.counters["line_samples"] = double(lines.size());
  state.counters["line_misses"] = lineMisses;
  auto over20 = [](const std::vector<double>& v) {
    return double(std::count_if(v.begin(), v.end(), [](double x) { return x > 0.020; }));
  };
  state.counters["key_over_20ms"] = over20(keys);
  state.counters["line_over_20ms"] = over20(lines);
  state.counters["acks_sent"] = double(tnc.Acks());
  state.counters["flood_lines"] = double(tnc.Flooded());
}
BENCHMARK(BM_LiveKeyAndLineToScreen)->Args({1000, 100})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
