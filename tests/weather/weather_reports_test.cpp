// Weather heard on the air through the whole receive path: raw station records (the 42- versus
// 41-character "!!" rule, the "$ULT" and U-II forms), positionless reports, and the weather alarm
// raised once each time a station's weather crosses a limit.
#include "weather/weather_reports.h"

#include <gtest/gtest.h>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "platform/screen.h"

namespace kelm::testing {
namespace {

const std::string Record42 = "!!00C0009C02C60123279402BC01F4000000100020";  // 42 characters

class WeatherReports : public DecodeTest {};

TEST_F(WeatherReports, RawRecordsAreFiledWithoutAPosition) {
  ASSERT_EQ(Record42.size(), 42u);
  EXPECT_EQ(Hear("N0WX>KELM,WIDE:" + Record42), "WX:");
  const std::string row = RowOf("N0WX");
  EXPECT_EQ(Cols(row, 11, 8), "@211405z");
  EXPECT_EQ(Cols(row, 19, 18), "0000.00N/00000.00W");  // no position invented
  EXPECT_EQ(text::RTrim(Cols(row, 37, 44)), "_219/...g012t071#0291p......h50b10132dU2kr");

  // A known station keeps its position; 46 and 50 characters count as 42.
  Hear("N1WX>KELM:!4903.50N/07201.75W_");
  EXPECT_EQ(HearAfter(11, "N1WX>KELM:" + Record42 + "0030"), "WX:");
  EXPECT_EQ(Cols(RowOf("N1WX"), 19, 19), "4903.50N/07201.75W_");
  EXPECT_EQ(HearAfter(11, "N1WX>KELM:" + Record42 + "00300040"), "WX:");
  EXPECT_EQ(Cols(RowOf("N1WX"), 37, 13), "_219/004g012t");

  // 41 characters are no record: not taken for weather, and no position is made of it either.
  EXPECT_NE(HearAfter(11, "N2WX>KELM:" + Record42.substr(0, 41)), "WX:");
  EXPECT_EQ(Cols(RowOf("N2WX"), 37, 1), "/");
}

TEST_F(WeatherReports, PacketAndU2Forms) {
  EXPECT_EQ(Hear("N0WX>KELM:$ULTW00C0009C02C6012327940000000000000258002A0020"), "WX:");
  EXPECT_EQ(text::RTrim(Cols(RowOf("N0WX"), 37, 44)), "_219/...g012t071#0291p......h60b10132dUpkm");
  EXPECT_EQ(Hear("N3WX>KELM:#8208A00000064"), "WX:");
  EXPECT_EQ(text::RTrim(Cols(RowOf("N3WX"), 37, 44)), "_180/020g...t082#0100p......dUIIr");
  EXPECT_EQ(HearAfter(11, "N3WX>KELM:*8208A00000064"), "WX:");  // "*" speeds are mph
  EXPECT_EQ(Cols(RowOf("N3WX"), 37, 9), "_180/032g");
}

TEST_F(WeatherReports, PositionlessReports) {
  Hear("N0WX>KELM:!4903.50N/07201.75W_Old comment that is long enough to reach far right");
  EXPECT_EQ(HearAfter(11, "N0WX>KELM:_10090556c220s004g005t077r000p000P000h50b09900"), "WX:");
  const std::string row = RowOf("N0WX");
  EXPECT_EQ(Cols(row, 12, 6), "090556");
  EXPECT_EQ(Cols(row, 19, 18), "4903.50N/07201.75W");
  EXPECT_EQ(text::RTrim(Cols(row, 37, 44)), "_220/004g005t077r000p000P000h50b09900");  // the old tail is gone
  EXPECT_EQ(Cols(row, 10, 1), " ");

  // From a station heard first: filed under no invented position.
  EXPECT_EQ(Hear("N4WX>KELM:_10090556c...s...g...t-05r...p..."), "WX:");
  EXPECT_EQ(Cols(RowOf("N4WX"), 19, 27), "0000.00N/00000.00W_.../...g");

  // A "_" payload not laid out as a report is beacon text.
  EXPECT_NE(HearAfter(11, "N0WX>KELM:_hello there"), "WX:");
  EXPECT_EQ(Cols(RowOf("N0WX"), 37, 8), "_220/004");
}

TEST_F(WeatherReports, AlarmIsRaisedOncePerCrossing) {
  G.set.CenterLat = 49.06f;
  G.set.CenterLon = 72.03f;
  G.set.HighTempLimit = 75;
  auto tones = [&] { return station_.vb().tones.size(); };
  auto report = [&](int temperature) {
    return HearAfter(11, "N0WX>KELM:@211405z4903.50N/07201.75W_220/004g005t" + std::to_string(temperature) +
                             "r000p000");
  };
  report(70);
  EXPECT_EQ(G.dec.AlarmStation, -1);
  const size_t quiet = tones();
  report(80);
  const int wx = FindStation(text::Pad("N0WX", 9));
  EXPECT_EQ(G.dec.AlarmStation, wx);
  EXPECT_EQ(Cols(RowOf("N0WX"), 10, 1), "A");
  EXPECT_GT(tones(), quiet);  // sounded

  // The operator clears it; the weather stays beyond the limit: not raised again.
  G.dec.AlarmStation = -1;
  G.dec.StationLine[size_t(wx)].Set(ColMark, ' ');
  const size_t cleared = tones();
  report(81);
  report(82);
  EXPECT_EQ(G.dec.AlarmStation, -1);
  EXPECT_EQ(Cols(RowOf("N0WX"), 10, 1), " ");
  EXPECT_EQ(tones(), cleared);

  // Back within the limit, then beyond it again: a new crossing.
  report(72);
  report(79);
  EXPECT_EQ(G.dec.AlarmStation, wx);
  EXPECT_GT(tones(), cleared);

  // Positionless and raw reports are tested too.
  G.dec.AlarmStation = -1;
  HearAfter(11, "N0WX>KELM:_10090556c220s004g005t070r000p000");
  EXPECT_EQ(G.dec.AlarmStation, -1);
  HearAfter(11, "N0WX>KELM:_10090556c220s004g005t090r000p000");
  EXPECT_EQ(G.dec.AlarmStation, wx);
}

}  // namespace
}  // namespace kelm::testing

namespace kelm::testing {
namespace {

TEST_F(WeatherReports, NReadsTheWeatherOutInWords) {
  Hear("KB1WX>KELMT3,WIDE2-1:@211405z3945.00N/10458.00W_180/007g015t045r012p030h60b10150");
  Hear("N0AB>KELM:!4903.50N/07201.75W-");
  G.scr.DisplayMode = " MP";  // on the map, where the read-out also puts the menu line on that row
  station_.Key("N");
  station_.Pass();
  EXPECT_EQ(text::RTrim(station_.Row(G.scr.ScreenRows)),
            std::string("KB1WX    180:007g015mph 045") + char(248) + "F R00.12\" 1015.0");
  // The status row now follows that station: its next report is read out as it arrives.
  station_.vb().Advance(11);
  Hear("KB1WX>KELMT3,WIDE2-1:@211405z3945.00N/10458.00W_190/009g015t046r012p030h60b10150");
  EXPECT_EQ(station_.Row(G.scr.ScreenRows).substr(0, 27), "KB1WX    190:009g015mph 046");
  // The next N finds no other weather station: the field is cleared, and the one after starts over.
  station_.Key("N");
  station_.Pass();
  station_.Key("N");
  station_.Pass();
  EXPECT_EQ(station_.Row(G.scr.ScreenRows).substr(0, 5), "KB1WX");
}

}  // namespace
}  // namespace kelm::testing
