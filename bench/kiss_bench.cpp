// Cost of the KISS adapter per frame, each way: a converse-mode line written as the station
// writes it (the text, then the CR) until its KISS frame is handed on, and a KISS frame arriving
// until its monitor line is read. Also the framing and AX.25 steps alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/channel.h"
#include "serial/ax25.h"
#include "serial/kiss.h"
#include "serial/kiss_adapter.h"

using namespace kelm::serial;
using kelm::platform::FakeChannel;

namespace {

const char* const Packet = "!4903.50N/07201.75W-KELM station on the air, 146.520 MHz simplex";
const char* const Heard = "N0CALL-9>KELMT3,WIDE1*,WIDE2-1:!4903.50N/07201.75W-KELM station on the air";

// The adapter owns the channel, so the raw pointer handed back in `kiss` is good only while the
// returned adapter lives.
std::unique_ptr<KissAdapter> Station(FakeChannel*& kiss) {
  auto t = std::make_unique<FakeChannel>();
  kiss = t.get();
  auto a = std::make_unique<KissAdapter>(std::move(t));
  a->Write("\x03MYCALL N0CALL-9\rUN KELMT3 VIA WIDE1-1,WIDE2-1\rconv\r");
  // Takes whatever text the set-up commands produced, so that the first timed ReadAll doesn't
  // include it.
  a->ReadAll();
  return a;
}

void BM_AdapterLineToFrame(benchmark::State& state) {
  FakeChannel* kiss = nullptr;
  auto adapter = Station(kiss);
  for (auto _ : state) {
    adapter->Write(Packet);
    adapter->Write("\r");
    // back() needs a recorded write, so the frame must have reached the channel by the time the
    // CR's Write returns.
    benchmark::DoNotOptimize(kiss->Writes().back().bytes.data());
    // Keeps the record of writes from growing with the iteration count.
    kiss->ClearWrites();
  }
  // Exactly one frame per line and none from the set-up: 1000 iterations must leave the counter at
  // 1000, or the run is reported as an error.
  if (adapter->counters().framesSent != int64_t(state.iterations())) state.SkipWithError("frames not sent");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdapterLineToFrame);

void BM_AdapterFrameToLine(benchmark::State& state) {
  FakeChannel* kiss = nullptr;
  auto adapter = Station(kiss);
  // Built once, outside the timing. The parse result is dereferenced unchecked, so Heard must
  // remain a line ParseMonitorLine accepts.
  const std::string frame = KissDataFrame(0, EncodeUiFrame(*ParseMonitorLine(Heard)));
  for (auto _ : state) {
    kiss->Inject(frame);
    std::string text = adapter->ReadAll();
    benchmark::DoNotOptimize(text.data());
  }
  if (adapter->counters().framesHeard != int64_t(state.iterations())) state.SkipWithError("frames not heard");
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdapterFrameToLine);

void BM_KissDecodeAndMonitorLine(benchmark::State& state) {
  const std::string frame = KissDataFrame(0, EncodeUiFrame(*ParseMonitorLine(Heard)));
  KissDecoder d;
  std::vector<KissFrame> out;
  for (auto _ : state) {
    // Makes out[0] this round's frame; clear() keeps the vector's capacity, so later rounds can
    // reuse its storage.
    out.clear();
    d.Feed(frame, out);
    std::string line = MonitorLine(*DecodeUiFrame(out[0].data));
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KissDecodeAndMonitorLine);

void BM_EncodeUiFrame(benchmark::State& state) {
  // Parsed ahead of the loop, which leaves only the AX.25 encoding and the KISS framing in the
  // measured time.
  const UiFrame f = *ParseMonitorLine(Heard);
  for (auto _ : state) {
    std::string bytes = KissDataFrame(0, EncodeUiFrame(f));
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeUiFrame);

}  // namespace
