// Positions: the text/number conversions, grid squares, the position step's normal form and time
// stamp insertion, and the vicinity estimate.
#include "decode/positions.h"

#include <gtest/gtest.h>

#include <random>

#include "decode/decode_fixture.h"
#include "decode/status_lines.h"
#include "platform/platform.h"

namespace kelm::testing {
namespace {

TEST(RowLatLon, HemispheresAndAmbiguity) {
  struct Case {
    const char* position;  // columns 19-36
    float lat, lon;
  } cases[] = {
      {"4903.50N/07201.75W", 49.058333f, 72.029167f},
      {"4903.50N/07201.75E", 49.058333f, -72.029167f},
      {"4903.50s/07201.75e", -49.058333f, -72.029167f},
      {"4903.  N/07201.  W", 49.05f, 72.016667f},  // blank digits count as 0
      {"49  .  N/072  .  W", 49.0f, 72.0f},
      {"0000.00N/00000.00W", 0, 0},
      {"                  ", 0, 0},
  };
  for (const auto& c : cases) {
    std::string row = text::Pad("N0CALL", 10) + "!211405z" + c.position + "-";
    const RowPosition p = RowLatLon(row);
    EXPECT_NEAR(p.lat, c.lat, 1e-4) << c.position;
    EXPECT_NEAR(p.lon, c.lon, 1e-4) << c.position;
    EXPECT_EQ(p.kind, '!');
    EXPECT_EQ(p.code, '-');
  }
  EXPECT_EQ(RowLatLon("").lat, 0);  // a short row reads as no position
}

// The position is exactly (to the last bit) the sum of the fields as VAL reads them, for the
// usual all-digit columns and for columns with blanks or stray characters in them.
TEST(RowLatLon, EqualsTheFieldValuesAsValReadsThem) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (int n = 0; n < 3000; ++n) {
    std::string pos = "0000.00N/00000.00W";
    for (int i : {0, 1, 2, 3, 5, 6, 9, 10, 11, 12, 13, 15, 16}) pos[size_t(i)] = char('0' + pick(10));
    pos[7] = "NSns"[pick(4)];
    pos[17] = "WEwe"[pick(4)];
    if (n % 3 == 0) pos[size_t(pick(18))] = " 7.x-"[pick(5)];  // now and then an odd character
    const std::string row = text::Pad("N0CALL", 10) + "!211405z" + pos + "-";
    auto val = [&](int col, int len) { return text::Val(text::Mid(row, col, len)); };
    double lat = val(19, 2) + (val(21, 1) * 10 + val(22, 4)) / 60;
    if (pos[7] == 'S' || pos[7] == 's') lat = -lat;
    double lon = val(28, 3) + (val(31, 1) * 10 + val(32, 4)) / 60;
    if (pos[17] == 'E' || pos[17] == 'e') lon = -lon;
    const RowPosition p = RowLatLon(row);
    ASSERT_EQ(p.lat, float(lat)) << pos;
    ASSERT_EQ(p.lon, float(lon)) << pos;
  }
}

TEST(LatLonText, WritesDegreesAndMinutesWithCarry) {
  struct Case {
    float lat, lon;
    char table;
    const char* want;
  } cases[] = {
      {49.999999f, 0, '/', "5000.00N/00000.00W"},  // 59.9999' carried, never "4960.00N"
      {49.058333f, 72.029167f, '/', "4903.50N/07201.75W"},
      {-33.5f, -151.25f, '\\', "3330.00S\\15115.00E"},
      {10, 190, '/', "1000.00N/17000.00E"},  // across the date line
      {10, -190, '/', "1000.00N/17000.00W"},
      {-0.5f, -72, 'S', "0030.00SS07200.00E"},
      {89.99999f, 179.99999f, '/', "9000.00N/18000.00W"},
  };
  for (const auto& c : cases) EXPECT_EQ(LatLonText(c.lat, c.lon, c.table), c.want) << c.lat << " " << c.lon;
  // Numbers that could come from a hostile row stay 18 characters.
  EXPECT_EQ(LatLonText(1e30f, -1e30f, '/').size(), 18u);
  EXPECT_EQ(LatLonText(std::numeric_limits<float>::quiet_NaN(), 5, '/'), "0000.00N/00500.00W");
}

TEST(ParseGdSq, SquaresAndSubsquares) {
  platform::SeedRandom(7);
  for (int i = 0; i < 200; ++i) {  // every random placement lies inside the square it names
    const std::string six = parseGdSq(":[FN20XL]", 1);
    ASSERT_EQ(six.size(), 18u);
    EXPECT_EQ(six.substr(5, 2), "  ");
    EXPECT_EQ(six.substr(15, 2), "  ");
    const RowPosition p = RowLatLon(text::Pad("", 18) + six);
    EXPECT_GT(p.lat, 40.458);
    EXPECT_LT(p.lat, 40.5);
    EXPECT_GE(p.lon, 74.0);
    EXPECT_LT(p.lon, 74.0834);

    const std::string four = parseGdSq(":[FN20]", 1);
    ASSERT_EQ(four.size(), 18u);
    EXPECT_EQ(four.substr(3, 4), " .  ");
    EXPECT_EQ(four.substr(13, 4), " .  ");
    const RowPosition q = RowLatLon(text::Pad("", 18) + four);
    EXPECT_GE(q.lat, 40.0);
    EXPECT_LT(q.lat, 41.0);
    EXPECT_GT(q.lon, 74.0);
    EXPECT_LE(q.lon, 76.0);
  }
  EXPECT_EQ(parseGdSq(":[FN2X]", 1), "");
  EXPECT_EQ(parseGdSq(":[fn20xl]", 1).substr(0, 3), "402");  // lower case is read too
  EXPECT_EQ(parseGdSq(":[ZZ99ZZ]", 1), "");                  // outside the globe
  EXPECT_EQ(parseGdSq(":[FN", 1), "");  // a line ending inside the square is not read as the template's JJ55
}

class PositionStepTest : public DecodeTest {};

TEST_F(PositionStepTest, PlainReportsTakeTheReceiveTimeStamp) {
  struct Case {
    const char* payload;
    const char* cols11to37;  // "" when no position is stored
    const char* comment;
  } cases[] = {
      {"!4903.50N/07201.75W-Test", "!211405z4903.50N/07201.75W-", "Test"},
      {"TNC beacon !4903.50N/07201.75W-", "!211405z4903.50N/07201.75W-", ""},
      {"=4903.50N/07201.75W-", "=211405z4903.50N/07201.75W-", ""},
      {"@092345z4903.50N/07201.75W>", "@092345z4903.50N/07201.75W>", ""},
      {"/092345h4903.50N/07201.75W>Run", "/092345h4903.50N/07201.75W>", "Run"},
      {"@092345x4903.50N/07201.75W>", "", ""},  // "x" is not a time-stamp kind
      {"!4903.50X/07201.75W-", "", ""},         // no hemisphere
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string call = "N" + std::to_string(++n) + "ABC";
    const std::string tag = Hear(call + ">KELM,WIDE:" + c.payload);
    const std::string row = RowOf(call);
    ASSERT_FALSE(row.empty()) << c.payload;
    if (*c.cols11to37) {
      EXPECT_EQ(tag, "Pos:") << c.payload;
      EXPECT_EQ(Cols(row, 11, 27), c.cols11to37) << c.payload;
      EXPECT_EQ(text::RTrim(Cols(row, 38, 43)), c.comment) << c.payload;
    } else {
      EXPECT_EQ(Cols(row, 19, 18), "0000.00N/00000.00W") << c.payload;
      EXPECT_EQ(tag, "Pos?") << c.payload;  // filed as beacon text instead
    }
  }
}

// Reports of a position kind whose position is nonsense give no position: the payload is filed as
// text, as it was sent, and the line is tagged "Pos?". Sound reports at the edges of the form are
// stored.
TEST_F(PositionStepTest, NonsenseIsRefusedAndFiledAsText) {
  struct Case {
    const char* line;
    const char* position;  // row columns 19-37 when stored, "" when refused
  } cases[] = {
      {"N1RF>KELM,WIDE2-1:!0250,54S\\07214.30W#PHG2360 digi", ""},  // a comma among the minutes
      {"N2RF>KELM:!49A3.50N/07201.75W-", ""},                       // a letter among the minutes
      {"N3RF>KELM:=9812.34N/07201.75W-Home", ""},                   // latitude 98
      {"N4RF>KELM:!4903.50N/24001.75W>", ""},                       // longitude 240
      {"N5RF>KELM:!9000.01N/07201.75W-", ""},                       // beyond the pole
      {"N6RF>KELM:@092345z4960.00N/07201.75W>", ""},                // 60 minutes
      {"N7RF>KELM:!4903.50Nx07201.75W-", ""},                       // "x" is no symbol table
      {"N8RF>KELM:!4903.50N/07 01.75W-", ""},                       // a blank among the degrees
      {"N9RF>KELM:!4903.50,/07201.75W-", ""},                       // no hemisphere
      {"K1RF>KELM:/111959zNEW SOFTWARE RELEASED TODAY", ""},        // text after a time stamp
      {"K2RF>KELM:/111959z/5L!!{{{{>7P[", ""},                      // 180 degrees beyond the date line
      {"K3RF>KELM:!/{{{{{{{{>7P[", ""},                             // beyond the south pole
      {"K4RF>KELM:!/5L!~<*e7>7P[", ""},                             // "~" is no base-91 digit
      {"K5RF>KELM:!x5L!!<*e7>7P[", ""},                             // "x" is no compressed table
      {"W1OK>KELM:!4903.  N/07201.  W-", "4903.  N/07201.  W-"},    // an ambiguous position
      {"W2OK>KELM:=9000.00N/18000.00E-", "9000.00N/18000.00E-"},    // the pole, the date line
      {"W3OK>KELM:!4903.50n107201.75w#", "4903.50n107201.75w#"},    // overlay digit, lower-case hemispheres
      {"W4OK>KELM:!/5L!!<*e7>7P[", "4930.00N/07245.00W>"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string line = c.line;
    const std::string call = line.substr(0, line.find('>'));
    const std::string tag = HearAfter(++n, line);
    const std::string row = RowOf(call);
    ASSERT_FALSE(row.empty());
    if (*c.position) {
      EXPECT_EQ(tag, "Pos:");
      EXPECT_FALSE(G.dec.rx.BadPosition);
      EXPECT_EQ(Cols(row, 19, 19), c.position);
      continue;
    }
    EXPECT_EQ(tag, "Pos?");
    EXPECT_TRUE(G.dec.rx.BadPosition);
    EXPECT_EQ(Cols(row, 19, 18), "0000.00N/00000.00W");
    const int k = FindStatusLine(text::Pad(call, 9));
    ASSERT_GE(k, 0);
    EXPECT_EQ(text::RTrim(G.dec.StatusLines[size_t(k)].Mid(18)), line.substr(line.find(':') + 1));
  }
}

// A refused object keeps its entry without a position; a Mic-E report with latitude 98 files its
// status text (not the rewritten report), or nothing when it has none.
TEST_F(PositionStepTest, RefusedObjectsAndMicEReports) {
  EXPECT_EQ(Hear("N1OBJ>KELM:;EVENT    *092345z9903.50N/07201.75W>Fair"), "Pos?");
  EXPECT_EQ(Cols(RowOf("EVENT"), 19, 7), "0000.00");
  EXPECT_EQ(HearAfter(11, "N1MIC>98PUVW,WIDE*:`(_fn\"Oj/Enroute home"), "Pos?");
  EXPECT_EQ(Cols(RowOf("N1MIC"), 19, 7), "0000.00");
  int k = FindStatusLine(text::Pad("N1MIC", 9));
  ASSERT_GE(k, 0);
  EXPECT_EQ(text::RTrim(G.dec.StatusLines[size_t(k)].Mid(18)), ">Mic-E: Enroute home");
  EXPECT_EQ(HearAfter(11, "N2MIC>98PUVW,WIDE*:`(_fn\"Oj/"), "Pos?");
  EXPECT_LT(FindStatusLine(text::Pad("N2MIC", 9)), 0);
}

TEST_F(PositionStepTest, PreambleBeyondFortyColumnsIsNotAPosition) {
  Hear("N1ABC>KELM:" + std::string(40, 'x') + "!4903.50N/07201.75W-");
  EXPECT_EQ(Cols(RowOf("N1ABC"), 19, 7), "0000.00");
}

TEST_F(PositionStepTest, GridSquareReports) {
  EXPECT_EQ(Hear("N1ABC>KELM:[FN20XL]Club"), "GdSq");
  const std::string row = RowOf("N1ABC");
  EXPECT_EQ(Cols(row, 11, 8), "/211405z");
  EXPECT_EQ(Cols(row, 19, 2), "40");
  EXPECT_EQ(Cols(row, 24, 2), "  ");
  EXPECT_EQ(Cols(row, 37, 10), "/[FN20XL]C");
  // Destination form: "]" symbol "[" comment, the square in the destination field.
  EXPECT_EQ(Hear("N2ABC>FN20XL,WIDE:]>[Mobile"), "GdSq");
  EXPECT_EQ(Cols(RowOf("N2ABC"), 37, 7), ">Mobile");
  EXPECT_EQ(Hear("N3ABC>KELM:[FN2X]"), "New:");
}

TEST_F(PositionStepTest, VicinityOfTheFirstDigipeater) {
  platform::SeedRandom(3);
  Hear("WIDE>KELM:!4000.00N/07500.00W#");
  EXPECT_EQ(Hear("N1NEW>KELM,WIDE*,RELAY:>on the road"), "New:");
  const std::string row = RowOf("N1NEW");
  const RowPosition p = RowLatLon(row);
  EXPECT_NEAR(p.lat, 40.0, 0.051);
  EXPECT_NEAR(p.lon, 75.0, 0.051);
  EXPECT_EQ(Cols(row, 24, 2), "  ");
  EXPECT_EQ(text::RTrim(Cols(row, 37, 44)), ".vicinity");
  // An unknown digipeater, or a header without one, leaves the station without position.
  Hear("N2NEW>KELM,NOBODY*:>hi");
  EXPECT_EQ(Cols(RowOf("N2NEW"), 19, 7), "0000.00");
  Hear("N3NEW>KELM:>hi");
  EXPECT_EQ(Cols(RowOf("N3NEW"), 19, 7), "0000.00");
}

TEST_F(PositionStepTest, ZeroPositionOfAPlacedStationIsNotStored) {
  Hear("WIDE>KELM:!4000.00N/07500.00W#");
  EXPECT_EQ(Hear("N1NEW>KELM,WIDE*:!0000.00N/00000.00W-"), "KEL:");  // neither stored nor filed
  EXPECT_EQ(text::RTrim(Cols(RowOf("N1NEW"), 37, 44)), ".vicinity");
}

}  // namespace
}  // namespace kelm::testing
