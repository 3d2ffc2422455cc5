// Fuzz target: arbitrary bytes from the own weather station on the aux port through the reader
// (line and record assembly, the Davis LOOP search), the converter (hexadecimal fields, rain
// accounting, smoothing), the alarm test and the commit of the own row. The first byte picks the
// station kind, the gauge units and the ground level; the rest arrives in chunks, each followed by
// one reading as the main loop takes it at the aux refresh period.
// Build: CXX=clang++ cmake -S . -B build-fuzz -DKELM_FUZZ=ON -DKELM_SANITIZE=ON -DKELM_TESTS=OFF
// Run:   build-fuzz/wxstation_fuzz fuzz/corpus/wxstation
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "platform/channel.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"
#include "serial/ports.h"
#include "weather/weather_text.h"
#include "weather/wx_station.h"

namespace {

constexpr double Start = 1800540300.0;  // 2027-01-21T14:05:00Z
kelm::platform::VirtualBackend* gClock = nullptr;

void Prepare() {
  auto vb = std::make_unique<kelm::platform::VirtualBackend>(Start, 0);
  vb->tonesTakeTime = false;
  gClock = vb.get();
  kelm::platform::InstallPlatform(std::move(vb));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gClock) Prepare();
  kelm::UseAuxChannel(nullptr);
  kelm::ResetStation();
  gClock->SetTime(Start);
  kelm::platform::SeedRandom(1);
  if (size == 0) return 0;
  auto& set = kelm::G.set;
  const uint8_t mode = data[0];
  static constexpr int Kinds[4] = {-1, -2, -4, -5};
  static constexpr int Units[4] = {0, 100, 10, 127};
  set.WxStationKind = Kinds[mode & 3];
  set.RainGaugeUnits = Units[(mode >> 2) & 3];
  set.GroundLevelFt = (mode & 16) ? 5280 : 0;
  set.WindLimit = (mode & 32) ? 0 : 20;
  set.StreetOutputOn = false;
  kelm::G.dec.StationLine[0] = "N0MY      @211400z4000.00N/07500.00W-No WX data";
  set.CenterLat = 40;
  set.CenterLon = 75;

  auto channel = std::make_unique<kelm::platform::FakeChannel>();
  kelm::platform::FakeChannel* aux = channel.get();
  kelm::UseAuxChannel(std::move(channel));
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Chunks of up to 64 bytes, one reading after each.
  for (size_t at = 0; at < bytes.size(); at += 64) {
    aux->Inject(bytes.substr(at, 64));
    kelm::G.dec.WorkLine = kelm::G.dec.StationLine[0];
    kelm::ReadWeatherStation();
    kelm::CommitStationRow(0, kelm::G.dec.WorkLine);
    kelm::ShowWeatherLine(0);
    gClock->Advance(15);
    gClock->tones.clear();
  }
  // The same bytes as a received record of each length class.
  kelm::ConvertWeather(true, bytes, 0, 14);
  kelm::ConvertWeather(true, bytes, 0, 42);
  kelm::ConvertWeather(true, bytes, 0, 49);
  kelm::FormatWeather(bytes);
  kelm::UseAuxChannel(nullptr);
  return 0;
}
