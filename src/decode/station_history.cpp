// What each station was heard sending (see station_history.h).
#include "decode/station_history.h"

#include <algorithm>
#include <unordered_map>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"

namespace kelm {

namespace {

HeardHistoryStore& Store() {
  return G.dec.Heard;
}

}  // namespace

void RememberHeardLine(std::string_view call9, std::string_view line, double epoch, bool network) {
  if (!G.dec.KeepHistory) return;
  auto& byCall = Store().byCall;
  auto it = byCall.find(std::string(call9));
  if (it == byCall.end()) {
    // A call leaves with its last row (ForgetHeardHistoryOf); one a report renamed away is swept
    // out here, once the store holds as many stations as the table has rows.
    if (int(byCall.size()) >= MaxStations)
      std::erase_if(byCall, [](const auto& entry) { return FindStation(entry.first) < 0; });
    if (int(byCall.size()) >= MaxStations)  // (rows of one call twice): the one heard longest ago
      byCall.erase(std::min_element(byCall.begin(), byCall.end(), [](const auto& a, const auto& b) {
        return a.second.lastHeard < b.second.lastHeard;
      }));
    it = byCall.emplace(std::string(call9), HeardHistory{}).first;
    it->second.firstHeard = epoch;
  }
  HeardHistory& h = it->second;
  h.lastHeard = epoch;
  ++h.packets;
  HeardPacket& p = h.recent[size_t(h.next)];
  p.epoch = epoch;
  p.network = network;
  p.line.assign(line.substr(0, std::min(line.size(), KeptPacketBytes)));
  h.next = (h.next + 1) % KeptPacketsPerStation;
  h.kept = std::min(h.kept + 1, KeptPacketsPerStation);
}

const HeardHistory* HeardHistoryOf(std::string_view call9) {
  const auto& byCall = Store().byCall;
  const auto it = byCall.find(std::string(call9));
  return it == byCall.end() ? nullptr : &it->second;
}

void ForgetHeardHistoryOf(std::string_view call9) {
  if (Store().byCall.empty() || FindStation(call9) >= 0) return;
  Store().byCall.erase(std::string(call9));
}

void ForgetHeardHistory() {
  Store().byCall.clear();
}

}  // namespace kelm
