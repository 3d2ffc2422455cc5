// Rules of the dispatcher that look at fixed payload columns (the kill flag, the message
// candidate, the preamble "!") must apply only to the report kinds they belong to: compressed
// bytes, symbol codes and comments of other reports hold the same characters by chance.
#include <gtest/gtest.h>

#include <cmath>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "decode/status_lines.h"

namespace kelm::testing {
namespace {

using PayloadColumns = DecodeTest;

// Every line is a position of its own; the station's row must hold exactly that position and
// symbol. Longitudes are west-positive, as the station keeps them.
TEST_F(PayloadColumns, PositionsKeepTheirOwnCharacters) {
  struct Case {
    const char* line;
    const char* call;
    double lat, lon;
    const char* symbol;
    double tolerance;
  } cases[] = {
      // "_" at payload character 10 or 11 of reports that are neither objects nor items.
      {"N0WX>KELM:!/5L!!<*e7_7P[Weather station", "N0WX", 49.5, 72.7501, "/_", 0.001},
      {"DT3BM>KELM:@170719z\\b_mwP?!?&a[_Voice 446.000 T88.5", "DT3BM", -39.9529, -7.2609, "\\&", 0.001},
      {"NK6TWB-8>KELM:@081218z\\_=tc9K2C&-Y\\12.6V 18C", "NK6TWB-8", -33.2807, 83.2093, "\\&", 0.001},
      {"N1UND>KELM:=/5L!!<*e__7P[Underscore in the longitude", "N1UND", 49.5, 72.7501, "/_", 0.001},
      // ":" at payload character 10 of a compressed position is not a message.
      {"OI5WBZ>KELM,M2XIS-15,G0SEE-14*,WIDE2:=/j\"+N-Wj:s#bSQRV 145.500", "OI5WBZ", -54.4372, 130.139,
       "/s", 0.001},
      {"HP6GNC-13>KELM,N2D-9,M2XIS-15*,WIDE2:!\\?-07qNY:#\"<SOn the road again", "HP6GNC-13", 30.3877,
       -138.505, "\\#", 0.001},
      {"N2COL>KELM:@211400z/5L!!<*e:-7P[Colon after the longitude", "N2COL", 49.5, 72.7501, "/-", 0.001},
      // "!" inside compressed bytes or a comment of a report that already has its kind.
      {"GU4V-1>KELM,WIDE2-1,RELAY,WIDE2:=/H=A8naS*j!aS12.6V 18C", "GU4V-1", 12.2315, -127.4587, "/j", 0.001},
      {"W1PHE>KELM,WIDE1-1,WIDE2-1:@271617z/KgBCl7@+O!jS12.6V 18C", "W1PHE", 5.3834, -117.7105, "/O", 0.001},
      {"DA4XIG>KELM,WIDE1-1,WIDE2-1:=/7!k8{#.hu!&S", "DA4XIG", 46.4606, -176.1801, "/u", 0.001},
      {"N7TST>KELM:=4903.50N/07201.75W-Go!4815.20N/12000.00W-", "N7TST", 49.0583, 72.0292, "/-", 0.0001},
      {"N9OBJ>KELM:;OBJBANG  *092345z4903.50N/07201.75W>Go!1234.5", "OBJBANG", 49.0583, 72.0292, "/>",
       0.0001},
      // The case the preamble search exists for still works.
      {"N8TNC>BEACON:TNC beacon !4903.50N/07201.75W-", "N8TNC", 49.0583, 72.0292, "/-", 0.0001},
  };
  double t = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(HearAfter(t += 20, c.line), "Pos:");
    const std::string row = RowOf(c.call);
    ASSERT_NE(row, "");
    const RowPosition p = RowLatLon(row);
    EXPECT_NEAR(p.lat, c.lat, c.tolerance);
    EXPECT_NEAR(p.lon, c.lon, c.tolerance);
    EXPECT_EQ(std::string({p.table, p.code}), c.symbol);
  }
}

// Objects and items keep their kill flag; status text with the same characters is filed as sent.
TEST_F(PayloadColumns, KillFlagsAndStatusText) {
  struct Case {
    const char* line;
    const char* call;  // the row that must hold kind `kind`
    char kind;
  } kills[] = {
      {"N0CALL-9>KELM:;LEADER   *092345z4903.50N/07201.75W>Trip", "LEADER", '*'},
      {"N0CALL-9>KELM:;LEADER   _092345z4903.50N/07201.75W>Trip", "LEADER", '-'},
      {"N0CALL-9>KELM:OLDFORM  *092345z4903.50N/07201.75W>", "OLDFORM", '*'},
      {"N0CALL-9>KELM:OLDFORM  _092345z4903.50N/07201.75W>", "OLDFORM", '-'},
      {"N0CALL-9>KELM:)AID#2!4903.50N/07201.75WA", "AID#2", '*'},
      {"N0CALL-9>KELM:)AID#2_4903.50N/07201.75WA", "AID#2", '-'},
      {"N0CALL-9>KELM:)NINECHARS!4903.50N/07201.75WA", "NINECHARS", '*'},
      {"N0CALL-9>KELM:)NINECHARS_4903.50N/07201.75WA", "NINECHARS", '-'},
  };
  double t = 0;
  for (const auto& c : kills) {
    SCOPED_TRACE(c.line);
    HearAfter(t += 20, c.line);
    const std::string row = RowOf(c.call);
    ASSERT_NE(row, "");
    EXPECT_EQ(row[10], c.kind);
    EXPECT_EQ(Cols(row, 19, 18), "4903.50N/07201.75W");
  }
  // Status texts with "_" or ":" where an object's flag would stand.
  struct Status {
    const char* line;
    const char* call;
    const char* text;
  } statuses[] = {
      {"N1STA>KELM:>Meetings_now", "N1STA", ">Meetings_now"},
      {"N2STA>KELM:>Net 7-11: check in", "N2STA", ">Net 7-11: check in"},
  };
  for (const auto& s : statuses) {
    SCOPED_TRACE(s.line);
    EXPECT_EQ(HearAfter(t += 20, s.line), "New:");
    const int k = FindStatusLine(text::Pad(s.call, 9));
    ASSERT_GE(k, 0);
    EXPECT_EQ(text::RTrim(G.dec.StatusLines[size_t(k)].Mid(18)), s.text);
  }
}

}  // namespace
}  // namespace kelm::testing
