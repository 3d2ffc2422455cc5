// A started headless station (own call N0MY at 2027-01-21 14:05 UTC) with helpers to fill the
// station table and the status lists and to type keys through the main loop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/state.h"
#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "decode/station_table.h"
#include "decode/status_lines.h"
#include "harness/harness.h"
#include "text/text.h"

namespace kelm::testing {

class PagesTest : public ::testing::Test {
 protected:
  PagesTest() : st_(Jan21At1405) {
    st_.Start();
    G.set.StreetOutputOn = false;
    G.dec.StationLine[0] = "N0MY      @211400z3940.00N/10450.00W-Own station";
  }

  // Adds a station with `row` (its call in columns 1-9); returns its index.
  static int Put(const std::string& row) {
    AddStation(text::Left(text::Pad(row, 9), 9));
    G.dec.StationLine[size_t(G.dec.CurStation)] = row;
    return G.dec.CurStation;
  }
  // Stations 1..n called ST001.. with distinct time stamps and positions.
  static void PutStations(int n) {
    for (int i = 1; i <= n; ++i) Put(Row(i, 100000 + i));
  }
  static std::string Call(int i) { return text::Pad("ST" + Three(i), 9); }
  static std::string Three(int i) { return text::Right("00" + std::to_string(i), 3); }
  // A positions row of station i with the time stamp `stamp` (six digits).
  static std::string Row(int i, int stamp) {
    return Call(i) + " !" + std::to_string(stamp) + "z39" + text::Right("0" + std::to_string(i % 60), 2) +
           ".00N/10450.00W-Station " + Three(i);
  }
  // Adds a latest-status entry for `call` received at `dhm` (six digits) with `text`.
  static int PutStatus(const std::string& call, const std::string& dhm, const std::string& text) {
    const int k = AddStatusLine(text::Pad(call, 9));
    G.dec.StatusLines[size_t(k)] = text::Pad(call, 9) + " " + dhm + " " + text;
    return k;
  }

  // Types `keys` (one character each) and runs the loop until they are used up.
  void Keys(const std::string& keys) {
    st_.Type(keys);
    Drain();
  }
  // One extended key.
  void Key(const std::string& key) {
    st_.Key(key);
    Drain();
  }
  void Drain() {
    for (int n = 0; n < 200 && (st_.vb().KeysPending() || !G.keys.PendingKey.empty()); ++n) st_.Pass();
    st_.Pass();
  }
  std::string Row(int row) const { return st_.Row(row); }
  std::string Read(int row, int col, int len) const { return st_.Read(row, col, len); }

  Station st_;
};

}  // namespace kelm::testing
