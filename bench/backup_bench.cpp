// How long a full backup takes to save and to load, so that a network master's periodic save
// never stalls the station (goal: under 20 ms each). The station holds a full table (302 stations
// with headers and activity), 178 status lines, the whole chronological list, 40 message lines
// and the traffic ring. A save is SaveBackup as the station calls it: the file's text, written to
// a temporary file, flushed to the disk and renamed over the old one, in a station directory
// under /tmp. A load is ReloadBackup: read, parse, index. Median and slowest are reported as
// counters (milliseconds). A third benchmark replays an hour of track history (160 reports) on
// the virtual clock, as the headless station does.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "files/backup.h"
#include "files/backup_commands.h"
#include "files/file_state.h"
#include "files/persistence.h"
#include "map/redraw.h"
#include "messaging/message_state.h"
#include "platform/files.h"
#include "platform/headless_backend.h"
#include "platform/platform.h"
#include "platform/screen.h"
#include "platform/virtual_backend.h"
#include "text/text.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace kelm;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string Call(int i) { return text::Pad("BN" + std::to_string(i), 9); }

// A full station in a fresh station directory; returns the directory.
std::string FullStation() {
  ResetStation();
  char tmpl[] = "/tmp/kelm-bench-XXXXXX";
  const std::string dir = ::mkdtemp(tmpl);
  platform::SetStationDir(dir, KELM_SOURCE_DATA_DIR);
  auto& d = G.dec;
  d.StationLine[0] = "N0MY      @211400z3940.00N/10450.00W-Own station";
  d.StatusLines[0] = "N0MY      211400 >own status";
  for (int i = 1; i <= MaxStationTop; ++i) {
    AddStation(Call(i));
    d.StationLine[size_t(i)] = Call(i) + " !211400z3940.00N/10450.00W-Bench station " + std::to_string(i) + " with a comment";
    d.StationHeader[size_t(i)] = "*" + text::Trim(Call(i)) + ">APK001,WIDE1-1,WIDE2-1";
    d.StationActivity[size_t(i)] = "!!!##$$%%&&''(())**++,";
  }
  for (int i = 1; i <= MaxStatusEntry; ++i) {
    const int k = AddStatusLine(Call(i));
    d.StatusLines[size_t(k)] = Call(i) + " 211400 >Bench status " + std::to_string(i);
  }
  for (int i = 1; i <= MaxChrono; ++i) AppendChrono(Call(i) + " 211400 >Bench news " + std::to_string(i));
  auto& m = G.msg;
  for (int i = 1; i <= 20; ++i) m.IncomingLines[size_t(i)] = Call(i) + ":Message number " + std::to_string(i) + "{" + std::to_string(i);
  for (int i = 1; i <= 20; ++i) m.OutgoingLines[size_t(i)] = "To " + Call(i) + ":Answer " + std::to_string(i) + "{" + std::to_string(i);
  m.IncomingCount = m.OutgoingCount = 20;
  for (int i = 1; i <= MaxMessages; ++i) m.TrafficLines[size_t(i)] = "BN1>BN2     ring line " + std::to_string(i);
  return dir;
}

void Report(benchmark::State& state, std::vector<double>& samples) {
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples[samples.size() / 2] * 1e3;
  state.counters["max_ms"] = samples.back() * 1e3;
}

void BM_SaveFullBackup(benchmark::State& state) {
  auto previous = platform::InstallPlatform(std::make_unique<platform::HeadlessBackend>());
  const std::string dir = FullStation();
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    SaveBackup("BAKS\\BACKUP.BK");
    const double s = Since(start);
    samples.push_back(s);
    state.SetIterationTime(s);
  }
  state.counters["bytes"] = double(BackupFileText().size());
  Report(state, samples);
  platform::InstallPlatform(std::move(previous));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveFullBackup)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_LoadFullBackup(benchmark::State& state) {
  auto previous = platform::InstallPlatform(std::make_unique<platform::HeadlessBackend>());
  const std::string dir = FullStation();
  SaveBackup("BAKS\\BACKUP.BK");
  std::vector<double> samples;
  for (auto _ : state) {
    const auto start = Clock::now();
    ReloadBackup("BACKUP.BK");
    const double s = Since(start);
    samples.push_back(s);
    state.SetIterationTime(s);
    G.keys.PendingKey.clear();
  }
  if (G.dec.StationTop != MaxStationTop) state.SkipWithError("the backup did not load whole");
  Report(state, samples);
  platform::InstallPlatform(std::move(previous));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadFullBackup)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_ReplayAnHourOfTracks(benchmark::State& state) {
  auto previous = platform::InstallPlatform(std::make_unique<platform::VirtualBackend>(1800540300.0, 0));
  const std::string dir = FullStation();
  platform::Screen().SetVisibleRows(25);
  LoadMapList();
  for (int i = 1; i <= 160; ++i) G.dec.TrackMemory[size_t(i)] = G.dec.StationLine[size_t(i)];
  G.dec.TrackCount = 160;
  auto* vb = static_cast<platform::VirtualBackend*>(&platform::Platform());
  vb->deadline = 1800540300.0 + 1e9;
  std::vector<double> samples;
  for (auto _ : state) {
    vb->TypeKeys("\r");  // the filter question: every station
    const auto start = Clock::now();
    ReplayMemory();
    const double s = Since(start);
    samples.push_back(s);
    state.SetIterationTime(s);
  }
  if (G.files.ReplayedLines != 160) state.SkipWithError("the replay did not show every report");
  Report(state, samples);
  platform::InstallPlatform(std::move(previous));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ReplayAnHourOfTracks)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
