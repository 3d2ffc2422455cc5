// The TNC link inside the station. Latency: a monitor line written on the master side of a
// pseudo-terminal, and the time from writing it to the receive step having decoded and stored it
// (the station waiting in its idle wait as the main loop does); median, 99th percentile and
// maximum are reported as counters. (The figure from the byte on the pty to the screen of the real
// binary is live_station_bench's.) Throughput: tncsim flooding the pseudo-terminal, and the lines
// per second the receive step takes: with the churning corpus, whose traffic is not addressed to
// the station, and with the demo traffic, whose messages to the station are acknowledged.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/files.h"
#include "platform/headless_backend.h"
#include "platform/posix.h"
#include "receive_corpus.h"
#include "serial/devices.h"
#include "serial/ports.h"
#include "serial/tnc_lines.h"
#include "station/receive_step.h"

namespace {

using namespace kelm;

long gHandedOn = 0;       // lines the receive step handed on
double gLastHandOn = 0;   // steady time the last line handed on was decoded and stored, seconds
void Tap(const std::string&) { ++gHandedOn; }

// A fresh station on the real clock, receiving from `channel`.
struct Receiver {
  std::unique_ptr<platform::Backend> previous;
  explicit Receiver(std::unique_ptr<platform::Channel> channel) {
    ResetStation();
    previous = platform::InstallPlatform(std::make_unique<platform::HeadlessBackend>());
    G.set.TncPortOn = true;
    G.set.StreetOutputOn = false;  // no export files in the working directory
    UseTncChannel(std::move(channel));
    gHandedOn = 0;
    SetRxLineTap(&Tap);
  }
  ~Receiver() {
    SetRxLineTap(nullptr);
    ClosePorts();
    platform::InstallPlatform(std::move(previous));
  }
  // One pass of the loop's receive part: wait for input, then take a line when more than 5 bytes wait.
  void Pass() {
    if (TncBytesWaiting() > 5) {
      const long before = gHandedOn;
      ReceiveFromTnc();  // the tap sees the line before the decoder: the clock stops after it
      if (gHandedOn != before) gLastHandOn = platform::SteadyNow();
    } else {
      platform::Idle(1.0);
    }
  }
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_LineArrivalToDecoded(benchmark::State& state) {
  platform::OwnedFd master(posix_openpt(O_RDWR | O_NOCTTY));
  grantpt(master.Get());
  unlockpt(master.Get());
  char name[128];
  ptsname_r(master.Get(), name, sizeof name);
  Receiver rx(serial::OpenDevice(name, "9600", G.set.ComDevices));
  const std::string line = "KD0RLY>KELMT3,WIDE2-1:!3944.35N/10459.42W#PHG5360/W2 digi, hilltop site\r\n";
  std::vector<double> latencies;
  for (auto _ : state) {
    const long before = gHandedOn;
    if (::write(master.Get(), line.data(), line.size()) != ssize_t(line.size())) state.SkipWithError("write");
    const double arrived = platform::SteadyNow();
    while (gHandedOn == before) rx.Pass();
    const double latency = gLastHandOn - arrived;
    latencies.push_back(latency);
    state.SetIterationTime(latency);
  }
  state.counters["median_us"] = Percentile(latencies, 0.5) * 1e6;
  state.counters["p99_us"] = Percentile(latencies, 0.99) * 1e6;
  state.counters["max_us"] = Percentile(latencies, 1) * 1e6;
}
BENCHMARK(BM_LineArrivalToDecoded)->UseManualTime()->Iterations(20000)->Unit(benchmark::kMicrosecond);

// The churning corpus as a traffic file for tncsim (lines a terminal line carries whole), in a
// directory of this run's own, removed at exit.
std::string ChurningTrafficFile() {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/kelm-bench-tnc-XXXXXX";
    if (!mkdtemp(tmpl)) return {};
    dir = tmpl;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
  }
  const std::string name = dir + "/churn-traffic.txt";
  std::ofstream f(name, std::ios::binary);
  for (const std::string& l : bench::MakeChurningCorpus(50000, 5)) {
    bool plain = true;
    for (unsigned char c : l) plain = plain && c >= 32 && c != 127;
    if (plain) f << l << "\r\n";
  }
  return name;
}

// tncsim as a child flooding its pseudo-terminal with `traffic`; the first line it prints is the
// port's path.
struct Flooder {
  pid_t pid = -1;
  std::string port;
  Flooder(long lines, const std::string& traffic) {
    const std::string tncsim = std::string(KELM_TOOLS_DIR) + "/tncsim";
    std::vector<std::string> args = {tncsim,   "--play", traffic, "--rate", "0", "--loop", "--count",
                                     std::to_string(lines), "--start-delay", "0.5", "--quiet"};
    int out[2];
    if (::pipe(out) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      ::dup2(out[1], STDOUT_FILENO);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) port += c;
    ::close(out[0]);
  }
  ~Flooder() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// range(0) lines of range(1) = 0: the churning corpus (nothing addressed to the station), 1: the
// demo traffic (messages to the station among them, each acknowledged).
void BM_FloodLinesPerSecond(benchmark::State& state) {
  const long lines = state.range(0);
  const std::string traffic =
      state.range(1) == 0 ? ChurningTrafficFile() : platform::FindSkeletonDir() + "/DEMO/TRAFFIC.TXT";
  double rate = 0;
  for (auto _ : state) {
    Flooder sim(lines, traffic);
    if (sim.port.empty()) {
      state.SkipWithError("tncsim did not start");
      return;
    }
    Receiver rx(serial::OpenDevice(sim.port, "9600", G.set.ComDevices));
    while (gHandedOn == 0) rx.Pass();
    const double first = gLastHandOn;
    const double give_up = first + 60;
    while (gHandedOn < lines && platform::SteadyNow() < give_up) rx.Pass();
    state.SetIterationTime(gLastHandOn - first);
    rate = double(gHandedOn - 1) / (gLastHandOn - first);
    state.counters["lines"] = double(gHandedOn);
  }
  state.counters["lines_per_s"] = rate;
}
BENCHMARK(BM_FloodLinesPerSecond)->Args({200000, 0})->Args({200000, 1})->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
