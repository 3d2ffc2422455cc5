// Receive-path benchmarks: lines per second through DoRcvPkt and the row commits with the station
// table full and overflowing, and the batch decoder end to end on a million-line monitor log.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"
#include "receive_corpus.h"
#include "station/batch_decode_cli.h"
#include "text/text.h"

namespace {

using kelm::G;

// The corpus of a benchmark run: range(0) regular stations, range(1) per mille new stations; with
// range(1) < 0, the churning corpus of range(0) calls.
const std::vector<std::string>& Corpus(int64_t regulars, int64_t newPerMille) {
  static std::map<std::pair<int64_t, int64_t>, std::vector<std::string>> corpora;
  auto& c = corpora[{regulars, newPerMille}];
  if (c.empty())
    c = newPerMille < 0 ? kelm::bench::MakeChurningCorpus(200000, 1, uint32_t(regulars))
                        : kelm::bench::MakeCorpus(200000, 1, uint32_t(regulars), uint32_t(newPerMille));
  return c;
}

long PeakRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A station with a full table (302 heard stations), decoding the mixed corpus in a loop.
void BM_ReceivePathTableFull(benchmark::State& state) {
  auto vb = std::make_unique<kelm::platform::VirtualBackend>(1800540300.0, 0);
  vb->tonesTakeTime = false;
  kelm::platform::VirtualBackend* clock = vb.get();
  auto previous = kelm::platform::InstallPlatform(std::move(vb));
  kelm::ResetStation();
  G.set.MyCall = "N0MY";
  G.set.StreetOutputOn = false;
  G.set.BeepsOff = true;
  G.dec.StationLine[0] = "N0MY      @211400z4000.00N/07500.00W-";
  for (int i = 1; i <= kelm::MaxStationTop; ++i) {
    std::string call = "F";
    call += std::to_string(i);
    kelm::AddStation(kelm::text::Pad(call, 9));
  }

  const auto& corpus = Corpus(state.range(0), state.range(1));
  std::string line;
  size_t i = 0, lines = 0, full = 0;
  for (auto _ : state) {
    line = corpus[i];
    if (++i == corpus.size()) i = 0;
    clock->Advance(0.01);
    kelm::HandOnRxLine(line);
    full += G.dec.StationTop == kelm::MaxStationTop;
    ++lines;
  }
  clock->tones.clear();
  state.SetItemsProcessed(int64_t(lines));
  state.counters["table_full_share"] = double(full) / double(lines ? lines : 1);
  state.counters["adds_per_line"] = double(G.dec.StationIndex.StampsGiven() + 1) / double(lines ? lines : 1);
  kelm::platform::InstallPlatform(std::move(previous));
}
// A busy channel (200 regular stations, 1% new ones), a churning one (280 regulars, 2% new: almost
// every entry cycles through the table, one in ten lines adds a station), and a network feed of
// 5,000 calls, where most lines add a station to the full table.
BENCHMARK(BM_ReceivePathTableFull)->Args({200, 10})->Args({280, 20})->Args({5000, -1})->MinTime(3.0);

// The benchmark's own temporary directory, made when first asked for (mkdtemp: a new name, only
// this user may enter it) and removed with its files when the program ends, so a run neither takes
// a file another run left nor leaves one behind.
const std::filesystem::path& PrivateDir() {
  static const struct Dir {
    std::filesystem::path path;
    Dir() {
      std::string name = (std::filesystem::temp_directory_path() / "kelm-bench-XXXXXX").string();
      if (::mkdtemp(name.data())) path = name;
    }
    ~Dir() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  } dir;
  return dir.path;
}

// Writes `n` corpus lines (the churning corpus when `churning`) to a file in the private
// directory, once per run.
std::string LogFile(size_t n, bool churning) {
  if (PrivateDir().empty()) return "";
  const std::string name =
      (PrivateDir() / ((churning ? "churn-" : "monitor-") + std::to_string(n) + ".log")).string();
  if (!std::filesystem::exists(name)) {
    std::ofstream f(name, std::ios::binary);
    for (size_t done = 0; done < n; done += 100000) {  // in chunks, so the log never sits in memory
      const size_t lines = std::min<size_t>(100000, n - done);
      const auto chunk = churning ? kelm::bench::MakeChurningCorpus(lines, uint32_t(2 + done))
                                  : kelm::bench::MakeCorpus(lines, uint32_t(2 + done));
      for (const auto& l : chunk) f << l << "\r\n";
    }
  }
  return name;
}

// kelm --decode on a monitor log of range(0) lines (range(1): the churning corpus), the records
// written to a file: five single runs. The _median row gives the median time and lines per
// second (items_per_second), the _max row the slowest run's time (its items_per_second is the
// fastest run's: each statistic is taken of every column).
void BM_BatchDecode(benchmark::State& state) {
  const size_t n = size_t(state.range(0));
  const std::string file = LogFile(n, state.range(1) != 0);
  if (file.empty()) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string out = file + ".json";
  long rssBefore = PeakRssKb();
  for (auto _ : state) {
    std::FILE* sink = std::fopen(out.c_str(), "w");  // a fresh file each run
    std::string a0 = "--time", a1 = "2027-01-21T14:05:00Z", a2 = "--step", a3 = "0.01", a4 = file;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data()};
    if (kelm::RunBatchDecode(5, argv, sink, stderr) != 0) state.SkipWithError("decode failed");
    std::fclose(sink);
  }
  std::remove(out.c_str());
  state.SetItemsProcessed(int64_t(n) * state.iterations());
  state.counters["peak_rss_kb"] = double(PeakRssKb());
  state.counters["rss_growth_kb"] = double(PeakRssKb() - rssBefore);
}
BENCHMARK(BM_BatchDecode)
    ->Args({100000, 0})
    ->Args({1500000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

}  // namespace
