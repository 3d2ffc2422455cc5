// Hostile input through the whole receive path with the station table full: lines of 0 to 10,000
// bytes, every byte value, unterminated fields, headers at the length limit, and random mutations
// of real-looking lines. Nothing may crash, hang or read outside a buffer (the test build runs
// under the address and undefined-behaviour sanitizers), and the table stays consistent.
#include <gtest/gtest.h>

#include <random>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "decode/status_lines.h"

namespace kelm::testing {
namespace {

// Fills the station table to its last row, then feeds in generated, cut-off and mutated lines
// through one helper, which hears a line and checks the counters in the shared decoder state.
// Because the constructor does the filling, a new call meets a full table from a test's first line
// on. State carries over from line to line within a test, so a failure can depend on the lines
// before it. The random engines have fixed seeds, so a run repeats the same lines in the same
// order.
class HostileInputTest : public DecodeTest {
 protected:
  HostileInputTest() {
    for (int i = 1; i <= MaxStationTop; ++i) AddStation(text::Pad("F" + std::to_string(i), 9));
    // Row 0 stands apart from the filler rows, which start at 1. The 18 characters fill columns 19
    // to 36, where a row holds its latitude and longitude.
    G.dec.StationLine[0].SetMid(19, "4000.00N/07500.00W");
    G.dec.RadarMiles = 100;
    G.set.PosFilterOn = true;
  }
  // A failed ASSERT returns only from this helper, so the calling loop goes on to its next line.
  void HearChecked(const std::string& line) {
    station_.vb().Advance(0.37);
    Hear(line);
    ASSERT_GE(G.dec.StationTop, 0);
    ASSERT_LE(G.dec.StationTop, MaxStationTop);
    ASSERT_LE(G.dec.StatusTop, MaxStatusEntry);
    ASSERT_LE(G.dec.ChronoCount, MaxChrono);
    ASSERT_LE(G.dec.TrackCount, TrackFullCount + 1);
    // Refused lines need a tag as well, even the empty one.
    ASSERT_FALSE(G.dec.rx.PacketTag.empty());
  }
};

const char* const kSeeds[] = {
    "N0CALL>KELM,WIDE*:!4903.50N/07201.75W>088/036 Mobile",
    "N0CALL-9>KELM,RELAY,WIDE*:@092345z4903.50N/07201.75W_220/004g005t077r000p000P000h50b10150",
    "N1ABC>KELM:>Net tonight at 8 %CQ",
    "N1ABC>KELM::N0MY     :Hello there{12",
    "N1ABC>KELM:;LEADER   *092345z4903.50N/07201.75W>Trip",
    "N1ABC>KELM:;LEADER   _092345z4903.50N/07201.75W>Trip",
    "N1ABC>KELM:)AID#2!4903.50N/07201.75WA",
    "N2DEF>KELM:[FN20XL]Club",
    "N2DEF>FN20XL,WIDE:]>[Mobile",
    "N3GHI-1>KELM,RELAY*:}N3GHI-7>KELM,WIDE:}N3GHI-9>KELM:>deep",
    "N4JKL>QXZ:`abcdefghij",
    "N4JKL>KELM:T#005,199,000,255,073,123,01101001",
    "N5MNO>ID:N5MNO/R RELAY/D",
    "N5MNO>KELM:$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",
    "N6PQR>KELM:xSWTAI>0000123000014000456000021xxxxx",
    "N6PQR>KELM:?KELM?",
    "N6PQR>KELM:!!0000005B00EA01C4277E0335----0000000001FE",
    "p1 N7STU>KELM,BOX:=4903.  N/07201.  W-",
    "N8VWX>KELM:TNC beacon !4903.50N/07201.75W-",
};

TEST_F(HostileInputTest, LinesOfEveryLengthAndByte) {
  std::mt19937 rng(2027);
  // 164 to 167 straddle the length limit: a line of 165 characters is still decoded, one of 166 is
  // tagged "Long".
  for (int len : {0, 1, 2, 3, 6, 7, 12, 13, 40, 164, 165, 166, 167, 255, 256, 1000, 4096, 10000}) {
    for (int kind = 0; kind < 4; ++kind) {
      std::string line(size_t(len), ' ');
      for (char& c : line)
        c = char(kind == 0 ? rng() % 256 : kind == 1 ? 32 + rng() % 95 : ":>*,!_;}%"[rng() % 9]);
      // The header takes exactly 12 characters, so length 13 leaves a payload of one; shorter
      // lines stay pure punctuation.
      if (kind == 3 && len > 12) line.replace(0, 12, "N0CALL>KELM:");
      HearChecked(line);
    }
  }
  for (int c = 0; c < 256; ++c) {
    HearChecked(std::string(1, char(c)));
    HearChecked(std::string(200, char(c)));
    HearChecked("N0CALL>KELM:" + std::string(20, char(c)));
    // The byte replaces the third latitude character and also serves as the symbol.
    HearChecked("N" + std::to_string(c) + ">KELM:!49" + std::string(1, char(c)) + "3.50N/07201.75W" +
                std::string(1, char(c)));
  }
}

TEST_F(HostileInputTest, UnterminatedFieldsAndHeaderLimits) {
  const char* const cut[] = {
      "N0CALL>",
      "N0CALL>KELM",
      "N0CALL>KELM:",
      "N0CALL>KELM:!",
      "N0CALL>KELM:!49",
      "N0CALL>KELM:!4903.50N/",
      "N0CALL>KELM:@092345z",
      "N0CALL>KELM:;LEADER",
      "N0CALL>KELM:;LEADER   *",
      "N0CALL>KELM::N0MY",
      "N0CALL>KELM::N0MY     :",
      "N0CALL>KELM:[FN",
      "N0CALL>KELM:[FN20",
      "N0CALL>FN:]>[",
      "N0CALL>KELM:)AID",
      "N0CALL>KELM:)AID!",
      "N0CALL>KELM:}",
      "N0CALL>KELM:}N1>K:",
      "N0CALL>KELM:}}}}}}}}}}:::::",
      "A>B,C,D:E",
      "N0CALL>KELM,WIDE*,WIDE*,WIDE*:*",
      "*** CONNECTED to N0CALL",
      "$GPGGA,",
      ">>>>>>>>>>>>",
      "::::::::::::",
  };
  for (const char* c : cut) HearChecked(c);
  // Headers of 165 and 166 characters, with and without a payload.
  for (int len : {160, 164, 165, 166, 170}) {
    std::string path = "N0CALL>KELM";
    while (int(path.size()) < len - 1) path += ",WIDE";
    // Cuts the last ",WIDE" wherever needed, so that the header with its ":" has exactly `len`
    // characters.
    path.resize(size_t(len - 1));
    HearChecked(path + ":");
    HearChecked(path + ":>status");
  }
  // Deeply nested relays unwrap one level per pass and end.
  std::string nested = ">end";
  // Built from the inside out: N0 ends up innermost and N39 outermost.
  for (int i = 0; i < 40; ++i) nested = "}N" + std::to_string(i) + ">KELM:" + nested;
  HearChecked("N0CALL>KELM:" + nested);
}

TEST_F(HostileInputTest, MutationsOfRealLookingLines) {
  std::mt19937 rng(7);
  for (int n = 0; n < 30000; ++n) {
    std::string line = kSeeds[rng() % (sizeof kSeeds / sizeof *kSeeds)];
    const int edits = 1 + int(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      // The test for empty avoids a remainder by zero, since earlier edits can delete the whole
      // line.
      const size_t at = line.empty() ? 0 : rng() % line.size();
      switch (rng() % 5) {
        case 0:
          if (!line.empty()) line[at] = char(rng() % 256);
          break;
        case 1:
          line.insert(at, 1, ":>*,!_;}%/"[rng() % 10]);
          break;
        case 2:
          // The count may run past the end; erase stops there.
          if (!line.empty()) line.erase(at, 1 + rng() % 8);
          break;
        case 3:
          line.resize(at);
          break;
        default:
          // Repeats a prefix, possibly the whole line, so one edit can double the length.
          line.insert(at, line.substr(0, rng() % (line.size() + 1)));
          break;
      }
    }
    // A fresh call now and then keeps the table overflowing.
    if (n % 3 == 0 && line.size() > 3) line.replace(0, 2, "Z" + std::to_string(n % 97));
    HearChecked(line);
  }
  // The fresh calls must neither grow the full table nor leave it short.
  EXPECT_EQ(G.dec.StationTop, MaxStationTop);
}

}  // namespace
}  // namespace kelm::testing
