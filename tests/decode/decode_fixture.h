// A fresh station for decoder tests: the headless station at 14:05:00 UTC on 2027-01-21 (local
// time = UTC), own call N0MY in row 0, and helpers that hand lines on as the receive step does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/positions.h"
#include "decode/receive_commit.h"
#include "decode/station_table.h"
#include "harness/harness.h"
#include "text/text.h"

namespace kelm::testing {

constexpr double Jan21At1405 = 1800540300.0;  // 2027-01-21T14:05:00Z

class DecodeTest : public ::testing::Test {
 protected:
  DecodeTest() : station_(Jan21At1405) {
    G.set.MyCall = "N0MY";
    G.set.StreetOutputOn = false;
    G.dec.StationLine[0] = "N0MY      @211400z0000.00N/00000.00W/";
  }

  // Hands one line on (clean-up, decode, commits) and returns the final PacketTag.
  std::string Hear(std::string line) {
    HandOnRxLine(line);
    return G.dec.rx.PacketTag;
  }
  // The same after `seconds` of virtual time.
  std::string HearAfter(double seconds, std::string line) {
    station_.vb().Advance(seconds);
    return Hear(std::move(line));
  }
  // The row of `call`, "" when it is not in the table.
  std::string RowOf(const std::string& call) {
    const int i = FindStation(text::Pad(call, 9));
    return i < 0 ? "" : G.dec.StationLine[size_t(i)].Str();
  }
  // Columns of a row, as text.
  static std::string Cols(const std::string& row, int col, int len) { return text::Mid(row, col, len); }

  Station station_;
};

}  // namespace kelm::testing
