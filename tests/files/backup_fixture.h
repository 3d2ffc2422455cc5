// A started headless station with helpers that fill every table a backup holds, read and write
// files of the station directory, and type keys through the main loop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "files/backup.h"
#include "files/persistence.h"
#include "harness/harness.h"
#include "messaging/message_state.h"
#include "platform/files.h"
#include "text/text.h"
#include "transmit/transmit_state.h"

namespace kelm::testing {

constexpr double BackupEpoch = 1800540300.0;  // 2027-01-21T14:05:00Z (local = UTC)

class BackupTest : public ::testing::Test {
 public:
  BackupTest() : st_(BackupEpoch) { st_.Start(); }

  static std::string Three(int i) { return text::Right("00" + std::to_string(i), 3); }
  static std::string Call(int i) { return text::Pad("ST" + Three(i), 9); }
  // A station row of station i: a position near the view, a time stamp, a comment.
  static std::string Row(int i) {
    return Call(i) + " @21" + text::Right("0" + std::to_string(i % 24), 2) + text::Right("0" + std::to_string(i % 60), 2) +
           "z39" + text::Right("0" + std::to_string(i % 60), 2) + ".00N/104" + text::Right("0" + std::to_string(i % 60), 2) +
           ".00W-Station " + Three(i);
  }
  // Stations 1..n, each with a header and some activity.
  static void PutStations(int n) {
    for (int i = 1; i <= n; ++i) {
      AddStation(Call(i));
      const size_t k = size_t(G.dec.CurStation);
      G.dec.StationLine[k] = Row(i);
      G.dec.StationHeader[k] = (i % 3 ? "*" : " ") + text::Trim(Call(i)) + ">APK001,WIDE1-1";
      G.dec.StationActivity[k] = std::string(1, char(33 + i % 50)) + "  " + std::string(1, char(40 + i % 20));
    }
  }
  // Latest-status entries for stations 1..n and `chrono` lines of the chronological list.
  static void PutStatus(int n, int chrono) {
    for (int i = 1; i <= n; ++i) {
      const int k = AddStatusLine(Call(i));
      G.dec.StatusLines[size_t(k)] = Call(i) + " 21" + Three(i % 24 + 100).substr(1) + "03 >status of " + Three(i);
    }
    for (int i = 1; i <= chrono; ++i) AppendChrono(Call(i) + " 2114" + text::Right("0" + std::to_string(i % 60), 2) + " >news " + Three(i));
  }
  // Incoming and outgoing message lines, and a traffic ring with `ring` lines, the newest in `newest`.
  static void PutMessages(int incoming, int outgoing, int ring, int newest) {
    auto& m = G.msg;
    for (int i = 1; i <= incoming; ++i) m.IncomingLines[size_t(i)] = Call(i) + ":Hello N0MY number " + Three(i) + "{" + std::to_string(i);
    m.IncomingCount = incoming;
    for (int i = 1; i <= outgoing; ++i) {
      m.OutgoingLines[size_t(i)] = "To " + Call(i + 10) + ":Reply " + Three(i) + "{" + std::to_string(i + 20);
      m.OutgoingDue[size_t(i)] = 1e6f;  // not due during the test
      m.OutgoingPeriod[size_t(i)] = 600;
    }
    m.OutgoingCount = outgoing;
    G.tx.OutgoingLines = outgoing;
    for (int k = 0; k < ring; ++k) {
      const int slot = (newest - k + 4 * MaxMessages - 1) % MaxMessages + 1;
      m.TrafficLines[size_t(slot)] = text::Pad(text::Trim(Call(k + 1)) + ">" + text::Trim(Call(k + 2)), 11) + " ring line " + Three(k);
    }
    m.TrafficNewest = newest;
  }

  std::string ReadStationFile(const std::string& dosName) {
    std::string content;
    EXPECT_EQ(platform::ReadFile(dosName, content), 0) << dosName;
    return content;
  }
  bool Exists(const std::string& dosName) { return platform::FileExists(dosName); }

  // Types `keys` (one character each) and runs the loop until they are used up.
  void Keys(const std::string& keys) {
    st_.Type(keys);
    Drain();
  }
  void Drain() {
    for (int n = 0; n < 400 && (st_.vb().KeysPending() || !G.keys.PendingKey.empty()); ++n) st_.Pass();
    st_.Pass();
  }
  std::string QuestionLine() const { return st_.Row(G.scr.ScreenRows - 2); }

  Station st_;
};

}  // namespace kelm::testing
