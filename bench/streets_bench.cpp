// Street-atlas export benchmarks: what one stored report costs the loop with street output on (the
// whole table written and flushed to disk once per export file), and the line building alone.
// Measured with a full table (302 heard stations) in a temporary station directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "gps/streets.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"
#include "text/text.h"

namespace {

using kelm::G;

// A fresh station with every row holding a moving station; the station directory is temporary.
struct FullStation {
  std::unique_ptr<kelm::platform::Backend> previous;
  std::string dir;
  FullStation() {
    previous = kelm::platform::InstallPlatform(std::make_unique<kelm::platform::VirtualBackend>(1800540300.0, 0));
    kelm::ResetStation();
    char tmpl[] = "/tmp/kelm-streets-bench-XXXXXX";
    dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    kelm::platform::SetStationDir(dir);
    G.dec.StationLine[0] = "N0MY      @211400z4000.00N/07500.00W>090/045Own car";
    for (int i = 1; i <= kelm::MaxStationTop; ++i) {
      const std::string call = kelm::text::Pad("F" + std::to_string(i), 9);
      const int row = kelm::AddStation(call);
      G.dec.StationLine[size_t(row)] =
          call + " !211400z40" + kelm::text::Right("0" + std::to_string(i % 60), 2) + ".00N/07500.00W>" +
          kelm::text::Right("00" + std::to_string(i % 360), 3) + "/030/Mic-E/M3/In Service";
    }
  }
  ~FullStation() {
    kelm::platform::InstallPlatform(std::move(previous));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// One export pass as a stored report sets it off: range(0) export files.
void BM_WriteStreetFiles(benchmark::State& state) {
  FullStation s;
  G.set.NetworkedStations = int(state.range(0));
  for (auto _ : state) kelm::WriteStreetFiles();
  state.counters["files"] = double(state.range(0));
}
BENCHMARK(BM_WriteStreetFiles)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

// The 303 lines built, nothing written.
void BM_StreetExportLines(benchmark::State& state) {
  FullStation s;
  std::string line;
  for (auto _ : state) {
    for (int i = 0; i <= G.dec.StationTop; ++i) benchmark::DoNotOptimize(kelm::StreetExportLine(i, line));
  }
}
BENCHMARK(BM_StreetExportLines)->Unit(benchmark::kMicrosecond);

}  // namespace
