// What the station has heard from each station and object, beside its row: when it was first and
// last heard, how many packets, and its last packets as they were heard (the line as it came, with
// the time and whether it came by the network feed). Kept by Call9 for the stations of the station
// table heard since start: a call's history goes with its last row, so it holds at most as many
// stations as the table has rows, each with at most KeptPacketsPerStation lines of at most
// KeptPacketBytes (the decoder takes none longer than 165).
// Entry points: RememberHeardLine (the receive path, after each line is stored), HeardHistoryOf
// (the station page, the positions list), ForgetHeardHistoryOf (the table removed a row),
// ForgetHeardHistory.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelm {

constexpr int KeptPacketsPerStation = 10;  // packets kept of each station
constexpr size_t KeptPacketBytes = 512;    // a longer line is kept cut here

struct HeardPacket {
  double epoch = 0;      // when it was heard, seconds since the epoch (UTC)
  bool network = false;  // it came by the network feed
  std::string line;      // the monitor line as it was heard
};

struct HeardHistory {
  double firstHeard = 0, lastHeard = 0;  // seconds since the epoch (UTC)
  long packets = 0;                      // packets heard since the first
  std::array<HeardPacket, KeptPacketsPerStation> recent;  // a ring, `next` the slot written next
  int next = 0, kept = 0;
  // The kept packets, newest first: `k` 0 the newest, up to kept - 1.
  const HeardPacket& Newest(int k) const {
    return recent[size_t((next - 1 - k + 2 * KeptPacketsPerStation) % KeptPacketsPerStation)];
  }
};

struct HeardHistoryStore {
  using Map = std::unordered_map<std::string, HeardHistory>;
  Map byCall;  // Call9 -> what was heard
};

// Notes `line`, heard at `epoch`, for the station or object `call9`.
void RememberHeardLine(std::string_view call9, std::string_view line, double epoch, bool network);
// What was heard from `call9`, nullptr when nothing since start.
const HeardHistory* HeardHistoryOf(std::string_view call9);
// Forgets what was heard from `call9` when no row of the station table holds it any more.
void ForgetHeardHistoryOf(std::string_view call9);
// Forgets everything heard (the table was cleared).
void ForgetHeardHistory();

}  // namespace kelm
