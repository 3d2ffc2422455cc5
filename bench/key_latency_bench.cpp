// How fast the station answers a key: the real binary on a pseudo-terminal, a key written to it,
// and the time until the screen update starts arriving. Alternates F10 (doze) and the space bar
// (back to the map), each of which redraws part of the screen. Reports the median and 99th
// percentile as counters; the iteration time is the time to the first byte of the answer.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Station {
  pid_t pid = -1;
  int fd = -1;
  std::string dir;

  Station() {
    char tmpl[] = "/tmp/kelm-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LANG", "C.UTF-8", 1);
      const std::string bin = std::string(KELM_TOOLS_DIR) + "/kelm";
      // The demo station: no new-user questions, and the simulated TNC's traffic arriving meanwhile.
      execl(bin.c_str(), bin.c_str(), "--dir", dir.c_str(), "--demo", static_cast<char*>(nullptr));
      _exit(127);
    }
    Drain(1500);
  }
  ~Station() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (fd >= 0) close(fd);
    std::system(("rm -rf '" + dir + "'").c_str());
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
  state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
  state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e3;
}
BENCHMARK(BM_KeyAnswered)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
