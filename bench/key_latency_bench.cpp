// How fast the station answers a key: the real binary on a pseudo-terminal, a key written to it,
// and the time until the screen update starts arriving. Alternates F10 (doze) and the space bar
// (back to the map), each of which redraws part of the screen. Reports the median, 99th percentile
// and maximum as counters; the iteration time is the time to the first byte of the answer.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "pty_station.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Station {
  pid_t pid = -1;
  int fd = -1;
  std::string dir;

  Station() {
    dir = kelm::bench::MakeStationDir();
    // The demo station: no new-user questions, and the simulated TNC's traffic arriving meanwhile.
    pid = kelm::bench::StartStationOnPty(dir, {"--demo"}, fd);
    Drain(1500);
  }
  ~Station() {
    kelm::bench::StopChild(pid);
    if (fd >= 0) close(fd);
    kelm::bench::RemoveStationDir(dir);
  }
  // Reads until the terminal has been quiet for `quietMs`.
  void Drain(int quietMs) {
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, quietMs) > 0) {
      if (read(fd, buf, sizeof buf) <= 0) return;
    }
  }
  // Writes `key` and waits for the first byte of the answer; seconds, or -1 on timeout.
  double Answer(const std::string& key) {
    const auto start = Clock::now();
    if (write(fd, key.data(), key.size()) != ssize_t(key.size())) return -1;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) return -1;
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    Drain(20);
    return s;
  }
};

void BM_KeyAnswered(benchmark::State& state) {
  Station st;
  std::vector<double> samples;
  bool doze = true;
  for (auto _ : state) {
    const double s = st.Answer(doze ? "\x1b[21~" : " ");
    doze = !doze;
    if (s < 0) {
      state.SkipWithError("the station did not answer a key within 1 s");
      break;
    }
    samples.push_back(s);
    state.SetIterationTime(s);
  }
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size() - 1) + 0.5))]; };
  state.counters["median_ms"] = at(0.5) * 1e3;
  state.counters["p99_ms"] = at(0.99) * 1e3;
  state.counters["max_ms"] = samples.back() * 1e3;
}
// (The demo traffic plays meanwhile, and the station acknowledges its messages: transmissions
// happen during the run.)
BENCHMARK(BM_KeyAnswered)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
