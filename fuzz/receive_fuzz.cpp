// Fuzz target: arbitrary bytes from the TNC port through the whole receive path, starting at the
// line reader: lines split at CR, the partial-line timeout, leading control characters and line
// feeds removed, then the header, the dispatcher, the decoders and the row commits, with the
// station table full so every new call overflows it.
// The first byte picks a few receive switches; the rest is the byte stream the TNC sends. A byte
// pair FF FE in it is a pause of two seconds on the air (a line cut there ends by the reader's
// timeout); every other byte arrives as it stands, the pieces between pauses three seconds apart
// (so duplicates are seen both ways).
// Build: CXX=clang++ cmake -S . -B build-fuzz -DKELM_FUZZ=ON -DKELM_SANITIZE=ON -DKELM_TESTS=OFF
// Run:   build-fuzz/receive_fuzz -dict=fuzz/receive.dict fuzz/corpus/receive
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "messaging/message_commands.h"
#include "pages/telemetry_page.h"
#include "platform/channel.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_lines.h"
#include "station/store.h"
#include "text/text.h"

namespace {

constexpr double Start = 1800540300.0;  // 2027-01-21T14:05:00Z

kelm::platform::VirtualBackend* gClock = nullptr;
kelm::platform::FakeChannel* gTnc = nullptr;  // the TNC port, installed once
// The state every input starts from: every record of the store but the serial state.
kelm::StoreSnapshotPtr gFullStation;

// A station with a position, a radar range and 302 heard stations.
void Prepare() {
  auto vb = std::make_unique<kelm::platform::VirtualBackend>(Start, 0);
  vb->tonesTakeTime = false;
  gClock = vb.get();
  kelm::platform::InstallPlatform(std::move(vb));
  kelm::ResetStation();
  auto tnc = std::make_unique<kelm::platform::FakeChannel>();
  gTnc = tnc.get();
  kelm::UseTncChannel(std::move(tnc));
  kelm::G.set.TncPortOn = true;
  kelm::G.set.MyCall = "N0MY";
  kelm::G.set.StreetOutputOn = false;
  kelm::G.dec.StationLine[0] = "N0MY      @211400z4000.00N/07500.00W-";
  kelm::G.dec.RadarMiles = 50;
  for (int i = 1; i <= kelm::MaxStationTop; ++i) {
    kelm::AddStation(kelm::text::Pad("F" + std::to_string(i), 9));
    kelm::G.dec.StationLine[size_t(i)].SetMid(19, "4001.00N/07501.00W>");
  }
  kelm::G.dec.StationLine[7].Set(kelm::ColMark, 'T');
  kelm::G.dec.StationLine[9].Set(kelm::ColKind, '+');
  gFullStation = kelm::TakeStoreSnapshot();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gFullStation) Prepare();
  // Everything but the serial state (which owns the ports and is not copied) starts as prepared.
  kelm::RestoreStoreSnapshot(*gFullStation);
  gClock->SetTime(Start);
  gClock->deadline = 1e300;
  kelm::platform::SeedRandom(1);
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  auto& set = kelm::G.set;
  set.OtherFilterOn = !(mode & 1);
  set.SpaceOn = mode & 2;
  set.MscatterOn = (mode & 6) == 6;
  set.TncType = (mode & 8) ? -1 : 0;
  set.PosFilterOn = mode & 16;
  set.SpecialMode = (mode & 0x60) == 0x20;
  set.GameOn = (mode & 0x60) == 0x40;
  set.HfGateFilterOn = (mode & 0x60) == 0x60;
  set.LanMode = (mode & 0x80) ? 1 : 0;
  if (mode & 0x80) kelm::G.scr.DisplayMode = " MP";  // the map page: drawing and auto-track run
  if ((mode & 0x81) == 0x01) kelm::G.scr.DisplayMode = "TLM";  // telemetry redrawn as it is filed

  // Nothing left over from the last input: the port's buffers are empty, nothing is scripted.
  gTnc->ReadAll();
  gTnc->ClearWrites();
  kelm::G.ser.TncRxBuffer.clear();

  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  double at = Start;
  for (size_t p = 0;;) {
    const size_t pause = stream.find("\xff\xfe", p);
    gTnc->Script(at, std::string(stream.substr(p, pause == std::string_view::npos ? pause : pause - p)));
    if (pause == std::string_view::npos) break;
    at += pause == p ? 2 : 3;
    p = pause + 2;
  }
  // As the main loop does: a line is read when more than a few bytes wait, the rest after a wait.
  for (int pass = 0; pass < 100000; ++pass) {
    const int waiting = kelm::TncBytesWaiting();
    if (waiting > 5) {
      kelm::ReceiveFromTnc();
    } else if (gTnc->NextEventTime() < 1e299) {  // more of the stream is on its way
      kelm::platform::IdleChannels(gTnc->NextEventTime() - gClock->EpochNow());
    } else if (waiting > 0) {
      kelm::ReceiveFromTnc();  // the last few bytes of the stream, as the next pass takes them
    } else {
      break;
    }
    gClock->tones.clear();
    if (kelm::G.dec.StationTop < 0 || kelm::G.dec.StationTop > kelm::MaxStationTop) __builtin_trap();
    if (kelm::G.ser.RxLine.find('\n') != std::string::npos) __builtin_trap();  // line feeds never pass
  }
  // The pages that read what was filed: bulletins, radiogram forms from bulletins and messages,
  // telemetry with the definitions heard.
  kelm::ShowBulletinPage();
  kelm::ShowRadiogram(1, 0);
  kelm::ShowRadiogram(2, 0);
  kelm::DrawTelemetryPage(true);
  return 0;
}
