// How fast the list pages answer a key on a busy station: the real binary on a pseudo-terminal,
// tncsim flooding it (as fast as the station takes the lines, in a loop) with 302 invented
// stations so the table is full, and the keys H, L, A and P typed in turn. The time measured runs
// from writing the key to the terminal output carrying the title of the page the key shows.
// Median, 99th percentile and the slowest answer are reported as counters (milliseconds).
// A second benchmark times the station's own work for the same keys in-process (the key step
// that draws the page, 302 stations and full status and traffic lists), free of the terminal and
// of the machine's scheduling.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "platform/headless_backend.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "pty_station.h"
#include "station/keyboard.h"
#include "text/text.h"
#include "ui/prompts.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int StationCount = 302;  // a full station table besides the own station

double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// The traffic: a position report and a status text of every station.
void WriteTraffic(const std::string& path) {
  std::ofstream out(path);
  for (int i = 1; i <= StationCount; ++i) {
    char call[16], line[160];
    std::snprintf(call, sizeof call, "BN%dX%03d", i % 10, i);
    std::snprintf(line, sizeof line, "%s>KELMT3,WIDE2-1:!39%02d.%02dN/104%02d.%02dW-Bench station %d\n", call,
                  10 + i % 40, i % 60, 10 + i % 50, i % 60, i);
    out << line;
    std::snprintf(line, sizeof line, "%s>KELMT3,WIDE2-1:>Bench status %d\n", call, i);
    out << line;
  }
}

// The test configuration with the TNC port set to `port`.
void WriteConfig(const std::string& dir, const std::string& port) {
  std::ifstream in(std::string(KELM_SOURCE_DATA_DIR) + "/../tests/data/CFIG821.KEL", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  if (lines.size() > 6) {
    lines[3] = "\"" + port + "\",\"TNC\"\r";
    lines[5].replace(0, 1, "-1");
  }
  std::ofstream out(dir + "/CFIG821.KEL", std::ios::binary);
  for (const std::string& l : lines) out << l << "\n";
}

struct BusyStation {
  pid_t sim = -1, pid = -1;
  int fd = -1;
  std::string dir;

  BusyStation() {
    dir = kelm::bench::MakeStationDir();
    WriteTraffic(dir + "/traffic.txt");
    const std::string link = dir + "/tnc";
    sim = fork();
    if (sim == 0) {
      std::freopen("/dev/null", "w", stdout);
      const std::string bin = std::string(KELM_TOOLS_DIR) + "/tncsim";
      const std::string traffic = dir + "/traffic.txt";
      execl(bin.c_str(), bin.c_str(), "--link", link.c_str(), "--play", traffic.c_str(), "--rate", "0",
            "--loop", "--start-delay", "4", "--quiet", static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int n = 0; n < 50 && access(link.c_str(), F_OK) != 0; ++n) usleep(100000);
    WriteConfig(dir, link);
    pid = kelm::bench::StartStationOnPty(dir, {}, fd);
    // Start-up, then the flood until the table is full and the loop has gone round a few times.
    Read(12.0, "");
  }
  ~BusyStation() {
    kelm::bench::StopChild(pid);
    kelm::bench::StopChild(sim);
    if (fd >= 0) close(fd);
    kelm::bench::RemoveStationDir(dir);
  }
  // Reads the terminal output for up to `seconds`; returns early once `marker` (when not empty)
  // has been seen.
  bool Read(double seconds, const std::string& marker) {
    const auto start = Clock::now();
    std::string tail;
    char buf[8192];
    while (Since(start) < seconds) {
      pollfd p{fd, POLLIN, 0};
      const int left = int((seconds - Since(start)) * 1000) + 1;
      if (poll(&p, 1, left) <= 0) continue;
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return false;
      if (marker.empty()) continue;
      tail.append(buf, size_t(n));
      if (tail.find(marker) != std::string::npos) return true;
      if (tail.size() > 256) tail.erase(0, tail.size() - 256);
    }
    return false;
  }
};

void BM_PageKeyOnABusyStation(benchmark::State& state) {
  BusyStation st;
  struct Page {
    const char* key;
    const char* title;
  } pages[] = {{"h", "HEARD"}, {"l", "LATEST"}, {"a", "Chronologically"}, {"p", "POSITIONS"}};
  // The table is full: the positions list has 19 pages of 16.
  if (write(st.fd, "p", 1) != 1 || !st.Read(3.0, "of 19")) {
    state.SkipWithError("the station table did not fill up");
    return;
  }
  std::vector<double> samples;
  size_t k = 0;
  for (auto _ : state) {
    const Page& page = pages[k++ % 4];
    const auto start = Clock::now();
    if (write(st.fd, page.key, 1) != 1 || !st.Read(2.0, page.title)) {
      std::fprintf(stderr, "no answer to key %s after %zu keys\n", page.key, samples.size());
      state.SkipWithError("the station did not show the page within 2 s");
      break;
    }
    const double s = Since(start);
    samples.push_back(s);
    state.SetIterationTime(s);
    st.Read(0.02, "");  // let the rest of the page arrive
  }
  if (samples.empty()) return;
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
  state.counters["p99_ms"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)] * 1e3;
  state.counters["max_ms"] = samples.back() * 1e3;
}
BENCHMARK(BM_PageKeyOnABusyStation)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

void BM_PageKeyStep(benchmark::State& state) {
  using namespace kelm;
  ResetStation();
  auto previous = platform::InstallPlatform(std::make_unique<platform::HeadlessBackend>());
  std::string pendingKey;
  ComputeScreenRows(pendingKey);
  auto& d = G.dec;
  d.StationLine[0] = "N0MY      @211400z3940.00N/10450.00W-Own station";
  for (int i = 1; i <= StationCount; ++i) {
    const std::string call = text::Pad("BN" + std::to_string(i), 9);
    d.StationLine[size_t(i)] = call + " !211400z3940.00N/10450.00W-Bench station " + std::to_string(i);
    if (i < MaxStatusLines) d.StatusLines[size_t(i)] = call + " 211400 >Bench status " + std::to_string(i);
    if (i <= MaxChrono) d.ChronoList[size_t(i)] = call + " 211400 >Bench status " + std::to_string(i);
  }
  d.StationTop = StationCount;
  d.StatusTop = MaxStatusLines - 1;
  d.ChronoCount = MaxChrono;
  // The last key pages the chronological page on.
  const std::string keys[] = {"P", "H", "L", "A", platform::ExtKey(platform::scan::PgDn)};
  std::vector<double> samples;
  size_t k = 0;
  for (auto _ : state) {
    G.keys.PendingKey = keys[k++ % 5];
    const auto start = Clock::now();
    KeyboardStep();
    const double s = Since(start);
    samples.push_back(s);
    state.SetIterationTime(s);
  }
  platform::InstallPlatform(std::move(previous));
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
  state.counters["max_ms"] = samples.back() * 1e3;
}
BENCHMARK(BM_PageKeyStep)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
