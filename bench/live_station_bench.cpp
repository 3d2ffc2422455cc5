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
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pty_station.h"
#include "receive_corpus.h"
#include "station_peers.h"

namespace {

using namespace kelm::bench;

// range(0) samples of each kind, range(1) flood lines per second.
void BM_LiveKeyAndLineToScreen(benchmark::State& state) {
  const int samples = int(state.range(0));
  // The flood: the churning corpus without the lines a terminal would mangle and without the
  // probe's marker character; a message to the station every 2 s.
  std::vector<std::string> flood;
  for (std::string& l : MakeChurningCorpus(20000, 9)) {
    bool plain = l.size() < 200;
    for (unsigned char c : l) plain = plain && c >= 32 && c < 126;
    if (plain) flood.push_back(l);
  }
  ScriptedTnc tnc(
      double(state.range(1)), [&flood](long i) { return flood[size_t(i) % flood.size()]; }, 2.0,
      [](int k) { return "N0MSG>KELM,WIDE2-1::NOCALL   :bench message {" + std::to_string(k % 100); });
  const std::string dir = StationWithTnc(tnc.SlavePath());
  int fd = -1;
  const pid_t pid = StartStationOnPty(dir, {}, fd);
  StationScreen term(fd);
  tnc.Start();
  // Start-up, the TNC set up, the table filling before the measurement starts.
  Clock::time_point at;
  term.WaitFor("DISPLAYS:", 20, at);
  for (int i = 0; i < 200 && tnc.Flooded() < 2000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));

  std::vector<double> keys, lines;
  int keyMisses = 0, lineMisses = 0;
  std::mt19937 rng(3);
  for (auto _ : state) {
    for (int i = 0; i < samples; ++i) {
      // A key: the list pages in turn, each answered by its title.
      const bool latest = i % 2 == 0;
      term.Mark();
      const auto sent = Clock::now();
      term.Write(latest ? "L" : "H");
      Clock::time_point shown;
      if (term.WaitFor(latest ? "LATEST STATUS" : "HEARD @", 3, shown))
        keys.push_back(Seconds(sent, shown));
      else
        ++keyMisses;
      std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng() % 15));
      // A heard line: its echo on the status row.
      term.Mark();
      std::ostringstream probe;
      probe << "PRB" << (i % 10000) << ">KELM,WIDE1-1:>probe ~~~~ " << i;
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
  StopChild(pid);
  close(fd);
  RemoveStationDir(dir);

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
  long acks = 0;
  for (const auto& f : tnc.Frames()) acks += f.text.find(":ack") != std::string::npos;
  state.counters["acks_sent"] = double(acks);
  state.counters["flood_lines"] = double(tnc.Flooded());
}
BENCHMARK(BM_LiveKeyAndLineToScreen)->Args({1000, 100})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
