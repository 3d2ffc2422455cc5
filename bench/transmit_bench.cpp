// The transmit side over a day of station time: the full station table (302 entries, 20 of them
// own objects) on the virtual clock, the main loop running every pass as it would, the TNC a
// scripted port that takes every frame. Reports the real time one virtual day takes and the
// frames sent, and the cost of one scheduler pass over the full table.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/own_station.h"
#include "decode/station_table.h"
#include "files/config.h"
#include "platform/channel.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"
#include "serial/ports.h"
#include "station/mainloop.h"
#include "station/scheduler_pass.h"
#include "text/text.h"
#include "transmit/scheduler.h"

namespace {

using namespace kelm;

// A station with a full table on the virtual clock and a scripted TNC; undone when it goes.
struct BusyStation {
  std::unique_ptr<platform::Backend> previous;
  platform::FakeChannel* tnc = nullptr;
  std::string dir;

  BusyStation() {
    ResetStation();
    previous = platform::InstallPlatform(std::make_unique<platform::VirtualBackend>(1798797600.0, 0));
    platform::SeedRandom(1);
    char tmpl[] = "/tmp/kelm-bench-XXXXXX";
    dir = mkdtemp(tmpl) ? tmpl : "/tmp";
    platform::SetStationDir(dir, KELM_SOURCE_DATA_DIR);
    G.set.TncPortOn = true;
    auto fake = std::make_unique<platform::FakeChannel>();
    tnc = fake.get();
    UseTncChannel(std::move(fake));
    OwnStationLine() = "NOCALL-15 @011000z3859.11N/07629.11W>090/045 a comment that fills the row";
    OwnStatusLine() = text::Pad("NOCALL-15 011000 >011000zOn the air", 80);
    for (int i = 1; i <= MaxStationTop; ++i) {
      const std::string name = text::Pad("OBJ" + std::to_string(i), 9);
      AddStation(name);
      const char kind = i % 15 == 0 ? '+' : '*';
      G.dec.StationLine[size_t(G.dec.CurStation)] =
          name + " " + kind + "011000z3859.11N/07629.11W>090/045 an object comment";
    }
    TncPortOpened();
  }
  ~BusyStation() {
    ClosePorts();
    platform::InstallPlatform(std::move(previous));
    std::error_code ec;
    if (dir.rfind("/tmp/kelm-bench-", 0) == 0) std::filesystem::remove_all(dir, ec);
  }
  long Frames() const {
    long n = 0;
    for (const auto& w : tnc->Writes())
      for (char c : w.bytes) n += c == '\r';
    return n;
  }
};

void BM_DayOfStationTime(benchmark::State& state) {
  long lines = 0;
  for (auto _ : state) {
    BusyStation s;
    const double end = platform::EpochNow() + 86400;
    while (platform::EpochNow() < end) MainLoopPass();
    lines = s.Frames();
  }
  state.counters["tnc_lines_per_day"] = double(lines);
}
BENCHMARK(BM_DayOfStationTime)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SchedulerPassFullTable(benchmark::State& state) {
  BusyStation s;
  platform::Virtual()->Advance(60);
  SchedulerPass();  // every object sent once; from here the passes only look
  for (auto _ : state) {
    platform::Virtual()->Advance(0.001);
    SchedulerPass();
  }
}
BENCHMARK(BM_SchedulerPassFullTable)->Unit(benchmark::kMicrosecond);

}  // namespace
