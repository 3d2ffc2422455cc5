// What each station was heard sending (see station_history.h).
#include "decode/station_history.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"

namespace kelm {

namespace {

constexpr size_t SpareEntries = 8;
// A few entries of stations gone, taken again by new ones: storage only (whatever they held is
// cleared when taken), so it is left out of the station's state.
std::vector<HeardHistoryStore::Map::node_type> spare;

HeardHistoryStore& Store() {
  return G.dec.Heard;
}

// The entry of a station heard for the first time: a spare one when there is one, its lines'
// storage kept (on a busy feed that churns the table, a station comes for each one that goes).
HeardHistoryStore::Map::iterator NewEntry(std::string_view call9) {
  if (spare.empty()) return Store().byCall.emplace(std::string(call9), HeardHistory{}).first;
  auto node = std::move(spare.back());
  spare.pop_back();
  node.key().assign(call9);
  HeardHistory& h = node.mapped();
  h.firstHeard = h.lastHeard = 0;
  h.packets = 0;
  h.next = h.kept = 0;  // (the old lines stay as storage: only the `kept` newest are read)
  return Store().byCall.insert(std::move(node)).position;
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
    it = NewEntry(call9);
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
  auto& store = Store();
  if (store.byCall.empty() || FindStation(call9) >= 0) return;
  auto node = store.byCall.extract(std::string(call9));
  if (!node.empty() && spare.size() < SpareEntries) spare.push_back(std::move(node));
}

void ForgetHeardHistory() {
  Store().byCall.clear();
}

}  // namespace kelm
