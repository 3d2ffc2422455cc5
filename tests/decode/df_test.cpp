// Power-height-gain and DF: the extension digits and their entry, the DF report, bearings from DF
// units on the aux port (both kinds, and one flooding the port) and on the TNC port, the bearing
// object, the beam-heading expiry, fade points, and the drawing order of signal reports.
#include "decode/df.h"

#include <gtest/gtest.h>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "decode/df_bearing.h"
#include "map/view_state.h"
#include "platform/channel.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "transmit/transmit_state.h"

namespace kelm::testing {
namespace {

TEST(PhgDigits, Rules) {
  struct Case {
    float value;
    int power, height, gain, directivity;
  } cases[] = {
      {0, 0, 0, 0, 0},  {0.5f, 0, 0, 0, 0}, {5, 2, 0, 5, 0},   {10, 3, 0, 9, 0},    {20, 4, 1, 9, 0},
      {50, 7, 2, 9, 1}, {100, 9, 3, 9, 2},  {360, 9, 5, 9, 8}, {10240, 9, 9, 9, 9}, {-5, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PowerDigit(c.value), c.power) << c.value;
    EXPECT_EQ(HeightDigit(c.value), c.height) << c.value;
    EXPECT_EQ(GainDigit(c.value), c.gain) << c.value;
    EXPECT_EQ(DirectivityDigit(c.value), c.directivity) << c.value;
  }
}

class Df : public DecodeTest {
 protected:
  Df() {
    G.dec.StationLine[0] = "N0MY      @211400z4903.50N/07201.75W-Old comment";
    G.set.ViewRange = 64;  // range digit 6
  }
  StationRow& Own() { return G.dec.StationLine[0]; }
  std::string OwnCols(int col, int len) { return std::string(Own().Mid(col, len)); }
  platform::FakeChannel* InstallAux() {
    auto fake = std::make_unique<platform::FakeChannel>();
    platform::FakeChannel* raw = fake.get();
    UseAuxChannel(std::move(fake));
    return raw;
  }
};

TEST_F(Df, EnterPhgMovesTheCommentOnce) {
  station_.vb().TypeKeys("50\r100\r6\r\r");
  EnterPhg(PhgMode::Phg, Own());
  EXPECT_EQ(OwnCols(37, 20), "-PHG7360/Old comment");
  // An extension already there is overwritten in place; empty answers give the defaults.
  station_.vb().TypeKeys("\r\r\r\r");
  EnterPhg(PhgMode::Phg, Own());
  EXPECT_EQ(OwnCols(37, 20), "-PHG3130/Old comment");
  // An area object gets none.
  Own().Set(ColSymbol, 'l');
  station_.vb().TypeKeys("50\r100\r6\r\r");
  EnterPhg(PhgMode::Phg, Own());
  EXPECT_EQ(OwnCols(38, 8), "PHG3130/");
}

TEST_F(Df, DfReport) {
  G.dec.VehicleHeading = 270;
  G.tx.PositionPeriod = 600;
  G.tx.NextPositionDue = 86000;
  station_.vb().TypeKeys("90R\r\r");
  EnterDfReport(Own());
  EXPECT_EQ(OwnCols(37, 1), "\\");
  EXPECT_EQ(OwnCols(45, 18), "/360/968/DFreport ");
  EXPECT_NE(G.dec.BeamHeadingTime, 0);
  // The report is due now, and the position period starts again from 5 s.
  EXPECT_EQ(G.tx.PositionPeriod, 5);
  EXPECT_LE(G.tx.NextPositionDue, float(platform::SecondsSinceMidnight()));

  // "0": a signal report without bearing.
  station_.vb().TypeKeys("0\r5\r\r\r\r");
  EnterDfReport(Own());
  EXPECT_EQ(OwnCols(38, 16), "DFS5130/       /");

  // A bad quality digit, and an answer that comes out as "000", which ends the command.
  station_.vb().TypeKeys("45\rX\r");
  EnterDfReport(Own());
  EXPECT_EQ(OwnCols(45, 9), "/045/96?/");
  const std::string before = Own().Str();
  station_.vb().TypeKeys("0M\r");
  EnterDfReport(Own());
  EXPECT_EQ(Own().Str(), before);
}

TEST_F(Df, BearingText) {
  struct Case {
    const char* input;
    float heading, magVar;
    const char* want;
  } cases[] = {
      {"90", 0, 0, "090"},    {"90R", 270, 0, "360"}, {"100R", 300, 0, "040"}, {"350M", 0, 20, "010"},
      {"10M", 0, -14, "356"}, {"45r", 0, 0, "000"},   {"", 0, 0, "000"},
  };
  for (const auto& c : cases) {
    G.dec.VehicleHeading = c.heading;
    G.set.MagVar = c.magVar;
    EXPECT_EQ(BearingText(c.input), c.want) << c.input;
  }
}

TEST_F(Df, BeamHeadingExpiresAfterTwoHours) {
  station_.vb().TypeKeys("120\r\r");
  EnterDfReport(Own());
  station_.vb().Advance(7100);
  ActivityTick();  // the hourly shift
  EXPECT_EQ(OwnCols(45, 5), "/120/");
  station_.vb().Advance(200);
  ActivityTick();
  EXPECT_EQ(OwnCols(38, 36), "Beam heading canceled after 2 hours ");
  EXPECT_EQ(G.dec.BeamHeadingTime, 0);
}

TEST_F(Df, OwnCallCharactersOfNames) {
  struct Case {
    const char* call;
    const char* want;
  } cases[] = {
      {"N0MY", "0MY"}, {"N0CALL-9", "ALL"}, {"KB1ABC", "ABC"}, {"W1AW-12", "1AW"}, {"AB1CDEFGH", "FGH"}};
  for (const auto& c : cases) {
    Own().SetMid(1, text::Pad(c.call, 9));
    EXPECT_EQ(OwnCallCore(), c.want) << c.call;
  }
}

TEST_F(Df, FadePointNames) {
  const char* answers[] = {"\r", "\r", "\r", "Y\r"};
  const char* names[] = {"(0MY)A1  ", "(0MY)A2  ", "(0MY)A3  ", "(0MY)B1  "};
  const float lat = 49.05833f, lon = 72.02917f;  // the map cursor
  for (int i = 0; i < 4; ++i) {
    station_.vb().TypeKeys(answers[i]);
    FadePointKey(lat, lon);
    const std::string row = RowOf(names[i]);
    ASSERT_FALSE(row.empty()) << names[i];
    EXPECT_EQ(Cols(row, 10, 38), " +211405z4903.50N/07201.75W/Fade point") << names[i];
  }
  // The tenth point of a run ends in 0, the eleventh repeats the first and becomes a second row.
  for (int i = 0; i < 10; ++i) {
    station_.vb().TypeKeys("\r");
    FadePointKey(lat, lon);
  }
  int rows = 0;
  for (int i = 1; i <= G.dec.StationTop; ++i) rows += G.dec.StationLine[size_t(i)].Mid(1, 9) == "(0MY)B1  ";
  EXPECT_EQ(rows, 2);
  EXPECT_FALSE(RowOf("(0MY)B0").empty());
}

TEST_F(Df, F5KeyAddsAFadePointAtTheCursor) {
  G.view.CursorLat = 49.05833f;
  G.view.CursorLon = 72.02917f;
  station_.Key(std::string("\0?", 2));  // F5
  station_.Key("\r");
  station_.Pass();
  EXPECT_EQ(Cols(RowOf("(0MY)A1"), 11, 37), "+211405z4903.50N/07201.75W/Fade point");
}

TEST_F(Df, FadeConfigurationWrapsAfterZ) {
  G.dec.FadeConfig = 24;
  std::string row;
  for (const char* want : {"(0MY)Z1", "(0MY)[1", "(0MY)B1"}) {
    station_.vb().TypeKeys("Y\r");
    AddFadePoint("4903.50N/07201.75W", row);
    EXPECT_EQ(row.substr(0, 7), want);
  }
}

TEST_F(Df, AuxUnitsGiveBearingHitsAndQuality) {
  struct Case {
    int kind;
    const char* input;
    const char* want;  // row columns 45-..
  } cases[] = {
      {-1, "DDDD", "/090/468/VECTR DF"},    // generic: every character a sample
      {-1, "DDLxyz", "/090/360/VECTR DF"},  // one sample at 270 against two; x, y, z skipped
      {-1, "@@", "/001/268/VECTR DF"},      // north is written 001 (000 is omni)
      {-1, "n", "/045/168/VECTR DF"},       // the lower-case run turns the other way
      {99, "%090\r\n%090\r\n%090\r\n%400\r\n", "/090/168/DSInc DF"},  // 3 lines, 4 hits each; 400 skipped
      {98, "270.0\r", "/270/068/DSInc DF"},                           // the whole line when it has no "%"
  };
  G.set.AuxRefreshSecs = 10;
  for (const auto& c : cases) {
    G.set.DfUnitKind = c.kind;
    G.set.AuxRefreshSecs = c.kind == -1 ? 1 : 10;
    G.dec.DfInput.clear();
    InstallAux()->Inject(c.input);
    G.dec.WorkLine = G.dec.StationLine[0];  // as the main loop does
    ReadDfUnit(2, 0);
    EXPECT_EQ(std::string(G.dec.WorkLine.Mid(37, 1)), "\\") << c.input;
    EXPECT_EQ(std::string(G.dec.WorkLine.Mid(45, std::string_view(c.want).size())), c.want) << c.input;
    EXPECT_EQ(AuxBytesWaiting(), 0) << c.input;
  }
  // Nothing usable: the work row is the own row unchanged.
  InstallAux()->Inject("xyz");
  G.set.DfUnitKind = -1;
  G.dec.WorkLine = G.dec.StationLine[0];
  ReadDfUnit(2, 0);
  EXPECT_EQ(G.dec.WorkLine, Own());
}

TEST_F(Df, ThroughTheMainLoopTheOwnRowIsStored) {
  G.set.DfUnitKind = -1;
  G.set.AuxRefreshSecs = 1;
  G.ser.AuxLastReadTime = station_.Clock() - 100;
  InstallAux()->Inject("DDDDDD");
  station_.Pass();
  EXPECT_EQ(OwnCols(45, 17), "/090/668/VECTR DF");
  EXPECT_EQ(OwnCols(38, 7), "Old com");
}

TEST_F(Df, FloodingUnitIsDrained) {
  G.set.AuxRefreshSecs = 1;
  for (int kind : {-1, 99}) {
    G.set.DfUnitKind = kind;
    G.dec.DfInput.clear();
    platform::FakeChannel* aux = InstallAux();
    std::string flood;
    while (flood.size() < 5000) flood += kind == -1 ? "DDDDDDDDDDDDDDDDDDDD" : "%090\r";
    aux->Inject(flood);
    G.dec.WorkLine = G.dec.StationLine[0];  // as the main loop does
    ReadDfUnit(2, 0);
    EXPECT_EQ(AuxBytesWaiting(), 0) << kind;
    EXPECT_LT(G.dec.DfInput.size(), 254u) << kind;
    EXPECT_EQ(std::string(G.dec.WorkLine.Mid(45, 3)), "/09") << kind;
    EXPECT_EQ(G.dec.WorkLine.At(50), '8') << kind;  // hits at most 8
  }
}

TEST_F(Df, BearingObjectWhileMoving) {
  G.set.GpsOn = true;
  Own().SetMid(37, ">090/030/Old comment");
  G.dec.VehicleHeading = 90;
  DfBearing(45, 3, '7', "/DFjr", Own());
  EXPECT_EQ(OwnCols(37, 19), "\\090/030/135/367/DF");
  const std::string object = RowOf("0MY1");
  ASSERT_FALSE(object.empty());
  EXPECT_EQ(Cols(object, 1, 11), "0MY1      *");
  EXPECT_EQ(Cols(object, 12, 42), Cols(Own().Str(), 12, 30) + "000" + Cols(Own().Str(), 45, 9));
  // Standing still: no object.
  Own().SetMid(42, "000");
  DfBearing(45, 3, '7', "/DFjr", Own());
  EXPECT_TRUE(RowOf("0MY2").empty());
}

TEST_F(Df, TncPortLineUpdatesTheOwnRowWhenTheBearingChanges) {
  G.set.DfspMode = 66;
  Hear("%123/7");
  EXPECT_EQ(OwnCols(45, 15), "/123/167/DFjr  ");
  Own().SetMid(45, "    ");
  Hear("%123/7");  // the same bearing
  EXPECT_EQ(OwnCols(45, 4), "    ");
  Hear("%200/x");
  EXPECT_EQ(OwnCols(45, 9), "/200/16?/");
}

TEST_F(Df, SignalReportsDrawnByStrength) {
  const char* digits = "5019 ";
  for (int i = 0; i < 5; ++i) {
    AddStation(text::Pad("S" + std::to_string(i), 9));
    G.dec.StationLine[size_t(G.dec.CurStation)].SetMid(
        38, i < 4 ? std::string("DFS") + digits[i] + "130/" : "PHG5130/");
  }
  const std::vector<int> order = DfsDrawOrder();
  ASSERT_EQ(order.size(), 4u);
  auto at = [&](int k) { return std::string(G.dec.StationLine[size_t(order[size_t(k)])].Mid(41, 1)); };
  EXPECT_EQ(at(0) + at(1) + at(2) + at(3), "1590");
}

}  // namespace
}  // namespace kelm::testing
