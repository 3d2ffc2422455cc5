// Fuzz target: arbitrary bytes as NMEA sentences, from the own GPS (the NMEA wait's path), as raw
// "$" packets of a heard station (the whole receive path, with the two-line packet), as the own
// GPS sharing the TNC port, and on the satellite page. The first byte picks the switches; the rest
// is split into lines at LF, each a second of virtual time apart. After every line the own row
// must still hold a well-formed position: hostile NMEA may be ignored, never stored as a place.
// Build: CXX=clang++ cmake -S . -B build-fuzz -DKELM_FUZZ=ON -DKELM_SANITIZE=ON -DKELM_TESTS=OFF
// Run:   build-fuzz/nmea_fuzz fuzz/corpus/nmea
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/handoffs.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "gps/gps_state.h"
#include "gps/nmea.h"
#include "platform/platform.h"
#include "platform/virtual_backend.h"
#include "text/text.h"

namespace {

constexpr double Start = 1800540300.0;  // 2027-01-21T14:05:00Z
kelm::platform::VirtualBackend* gClock = nullptr;

void Prepare() {
  auto vb = std::make_unique<kelm::platform::VirtualBackend>(Start, 0);
  vb->tonesTakeTime = false;
  gClock = vb.get();
  kelm::platform::InstallPlatform(std::move(vb));
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// Columns 19-36 hold «ddmm.mmN/dddmm.mmW» with digits, hemisphere letters, degrees in range.
bool WellFormedPosition(const kelm::StationRow& row) {
  const std::string_view p = row.Mid(19, 18);
  for (int i : {0, 1, 2, 3, 5, 6, 9, 10, 11, 12, 13, 15, 16})
    if (!Digit(p[size_t(i)])) return false;
  if (p[4] != '.' || p[14] != '.') return false;
  if (p[7] != 'N' && p[7] != 'S') return false;
  if (p[17] != 'E' && p[17] != 'W') return false;
  return kelm::text::Val(p.substr(0, 2)) <= 90 && kelm::text::Val(p.substr(9, 3)) <= 180 &&
         kelm::text::Val(p.substr(2, 2)) < 60 && kelm::text::Val(p.substr(12, 2)) < 60;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!gClock) Prepare();
  kelm::ResetStation();
  gClock->SetTime(Start);
  kelm::platform::SetClockOffset(0);
  auto& G = kelm::G;
  G.set.MyCall = "N0MY";
  G.set.StreetOutputOn = false;
  G.dec.StationLine[0] = "N0MY      @211400z4000.00N/07500.00W-";
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  G.set.GpsOn = mode & 1;
  G.set.NmeaSentences = (mode & 6) == 2 ? 7 : (mode & 6) == 4 ? -7 : 0;
  G.set.MetricOn = mode & 8;
  G.gps.ClockLockRequest = mode & 16;
  if (mode & 32) G.set.GpsPortMode = -1;  // the own GPS shares the TNC port
  const int route = (mode >> 6) & 3;      // 0 own GPS, 1 heard packet, 2 TNC-port line, 3 satellite page
  if (route == 3) G.scr.DisplayMode = "SATS";

  const char* p = reinterpret_cast<const char*>(data) + 1;
  const char* end = reinterpret_cast<const char*>(data) + size;
  std::string line;
  while (p <= end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
    const char* stop = nl ? nl : end;
    line.assign(p, size_t(stop - p));
    gClock->Advance(1);
    if (route == 0) {
      G.dec.CurStation = 0;
      G.gps.NmeaFixChanged = false;
      std::string work = G.dec.WorkLine.Str();
      kelm::HandleNmea(line, 0, G.dec.StationLine[0].Mid(1, 9), work);
      G.dec.WorkLine = work;
      if (G.gps.NmeaFixChanged) kelm::CommitStationRow(0, G.dec.WorkLine);
    } else if (route == 1) {
      // A line starting "#" goes on bare: the second line of a two-line packet.
      const bool bare = !line.empty() && line[0] == '#';
      std::string packet = bare ? line.substr(1) : "W1ABC>GPSXYZ,WIDE:" + line;
      const int before = kelm::FindStation("W1ABC    ");
      const std::string was = before < 0 ? "" : G.dec.StationLine[size_t(before)].Str();
      kelm::HandOnRxLine(packet);
      // A row the NMEA handler built holds a real position.
      const int after = kelm::FindStation("W1ABC    ");
      const bool nmea = kelm::text::StartsWith(packet, "W1ABC>GPSXYZ,WIDE:$");
      if (nmea && after >= 0) {
        const kelm::StationRow& row = G.dec.StationLine[size_t(after)];
        const bool moved = kelm::text::Mid(was, 19, 18) != row.Mid(19, 18);
        if (moved && row.Mid(45, 5) == "/raw*" && !WellFormedPosition(row)) __builtin_trap();
      }
      if (G.dec.DeferredRow >= 0 && !WellFormedPosition(kelm::StationRow(G.dec.DeferredRowText)))
        __builtin_trap();
    } else if (route == 2) {
      kelm::HandOnRxLine(line);
    } else {
      kelm::SatelliteDisplay(2, line);
    }
    gClock->tones.clear();
    if (!WellFormedPosition(G.dec.StationLine[0])) __builtin_trap();
    if (!nl) break;
    p = nl + 1;
  }
  return 0;
}
