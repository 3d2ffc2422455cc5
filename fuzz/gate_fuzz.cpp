// Fuzz target for the gateway's rules: arbitrary lines, heard on the radio or brought by the feed
// (the first byte of each line says which, and the clock moves on a second with each line), through
// what the memories take from them and the decisions both ways. Checks that a line gated up is a
// monitor line ending in the packet's payload with the gateway's mark in its path, that a packet
// gated down is one third-party packet that fits a frame, that neither holds a CR, LF or NUL, and
// that the memories stay within their bounds.
// Build: CXX=clang++ cmake -S . -B build-fuzz -DKELM_FUZZ=ON -DKELM_SANITIZE=ON -DKELM_TESTS=OFF
// Run:   build-fuzz/gate_fuzz -dict=fuzz/receive.dict fuzz/corpus/gate
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gateway/gate_rules.h"

using namespace kelm::gate;

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool OneLine(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view call = "N0GATE";
  RecentPackets recent;
  HeardStations heard;
  RateBound bound;
  std::unordered_map<std::string, double> owed;
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  double now = 1000;
  for (size_t start = 0; start < all.size(); now += 1) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    start = end + 1;
    const bool fromFeed = !line.empty() && (static_cast<unsigned char>(line[0]) & 1);
    if (!line.empty()) line.remove_prefix(1);

    recent.Forget(now);
    heard.Forget(now, 30);
    const UpDecision up = DecideUp(line, fromFeed, call, recent, now);
    if (up.rule == UpRule::Gated) {
      // «SRC>DEST[,PATH],qAR,N0GATE:payload»: the packet as heard before the mark, its payload
      // the end of the heard line.
      Check(!fromFeed && OneLine(up.line));
      const std::string mark = ",qAR," + std::string(call) + ":";
      const size_t at = up.line.find(mark);
      Check(at != std::string::npos);
      const std::string payload = up.line.substr(at + mark.size());
      Check(!payload.empty() && line.ends_with(payload));
      Check(SplitMonitorLine(up.line.substr(0, at) + ":" + payload).has_value());
      recent.GatedUp(up.key, now);
    }
    if (fromFeed) {
      const DownDecision down = DecideDown(line, call, 30, heard, recent, owed, now);
      if (down.rule == DownRule::Gated && bound.Take(now, 6, 20)) {
        Check(down.payload.starts_with("}") && down.payload.size() <= MostRadioPayload && OneLine(down.payload));
        Check(SplitMonitorLine(down.payload.substr(1)).has_value());
        recent.GatedDown(down.key, now);
        if (down.position)
          owed.erase(CallKey(down.sender));
        else
          owed[CallKey(down.sender)] = now + PositionOwedSeconds;
      }
    }
    NoteHeard(line, fromFeed, call, now, heard, recent);
    Check(recent.Size() <= MostRecentPackets && heard.Size() <= MostHeardStations + 1);
  }
  return 0;
}
