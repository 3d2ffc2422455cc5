// The own weather station on the aux port: Ultimeter records through the main loop at the aux
// refresh period (noise, partial records, a station that stops), the Davis LOOP exchange, the
// own position report that then carries the weather, and the status-row weather line.
#include "weather/wx_station.h"

#include <gtest/gtest.h>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "platform/channel.h"
#include "serial/ports.h"
#include "transmit/air_fixture.h"
#include "transmit/transmit_state.h"

namespace kelm::testing {
namespace {

const std::string Record = "!!00C0009C02C60123279402BC01F4000000100020";

class WxStation : public DecodeTest {
 protected:
  WxStation() {
    G.set.WxStationKind = -1;
    G.set.RainGaugeUnits = 100;
    G.set.AuxRefreshSecs = 15;
    G.dec.StationLine[0] = "N0MY      @211400z4903.50N/07201.75W-No WX data";
    auto fake = std::make_unique<platform::FakeChannel>();
    aux_ = fake.get();
    UseAuxChannel(std::move(fake));
  }
  ~WxStation() override { UseAuxChannel(nullptr); }
  std::string Own(int col, int len) { return std::string(G.dec.StationLine[0].Mid(col, len)); }
  // A record every 2 s for `seconds`, from now.
  void Play(const std::string& record, double seconds, double from = 0) {
    for (double t = from; t < from + seconds; t += 2) aux_->Script(station_.Epoch() + t, record);
  }
  platform::FakeChannel* aux_;
};

TEST_F(WxStation, UltimeterRecordsAtTheRefreshPeriod) {
  // Line noise and a partial record before the first complete one; records for 30 s.
  aux_->Script(station_.Epoch() + 0.5, "\x13\x7f garbage !!00C0\r\n");
  Play(Record + "\r\n", 30, 1);
  station_.RunFor(10);
  // One reading: the smoothed wind starts from calm.
  EXPECT_EQ(text::RTrim(Own(37, 44)), "_219/005g001t071r000p000....h50b10132dU2k");
  EXPECT_EQ(Own(12, 7), "211405z");
  EXPECT_EQ(Own(19, 18), "4903.50N/07201.75W");
  // The status row shows the own weather in words.
  EXPECT_EQ(station_.Row(G.scr.ScreenRows).substr(0, 25), "N0MY     219:005g001mph 0");

  // The next reading, one refresh period on: the wind has risen.
  station_.RunFor(10);
  EXPECT_EQ(Own(37, 13), "_219/008g002t");

  // The station stops: the row keeps the last reading.
  station_.RunFor(30);
  const std::string last = G.dec.StationLine[0].Str();
  station_.RunFor(60);
  EXPECT_EQ(G.dec.StationLine[0].Str(), last);
  EXPECT_EQ(Own(37, 5), "_219/");
}

TEST_F(WxStation, ARecordThatIsNoneIsShownNotStored) {
  G.dec.StationLine[0] = "N0MY      @211400z4903.50N/07201.75W-No WX data";
  G.dec.WorkLine = G.dec.StationLine[0];
  aux_->Inject("!!00C0009C02\r\n");
  ReadWeatherStation();
  EXPECT_EQ(G.dec.WorkLine.Str(), G.dec.StationLine[0].Str());
  EXPECT_EQ(text::RTrim(station_.Row(G.scr.ScreenRows)), ":!!00C0009C02");
}

TEST_F(WxStation, DavisLoop) {
  G.set.WxStationKind = -4;
  G.set.RainGaugeUnits = 0;
  std::string record = std::string("\x05\x01", 2);  // noise, then the header byte
  const unsigned char body[15] = {0xBC, 0x02, 0xC6, 0x02, 8, 90, 0, 0x60, 0x74, 40, 55, 3, 0, 0, 0};
  record.append(reinterpret_cast<const char*>(body), 15);
  aux_->Script(station_.Epoch() + 0.5, record);
  G.dec.WorkLine = G.dec.StationLine[0];
  ReadWeatherStation();
  EXPECT_EQ(aux_->Written(), std::string("LOOP\xff\xff"));
  EXPECT_EQ(text::RTrim(std::string(G.dec.WorkLine.Mid(37, 44))), "_090/003g001t071#0003p......h55dDvs");
}

TEST(WxStationOnAir, OwnReportCarriesTheWeatherTags) {
  AirStation a;
  a.Start();
  G.set.WxStationKind = -1;
  G.set.AuxRefreshSecs = 15;
  auto fake = std::make_unique<platform::FakeChannel>();
  platform::FakeChannel* aux = fake.get();
  UseAuxChannel(std::move(fake));
  for (double t = 1; t < 120; t += 2) aux->Script(a.st.Epoch() + t, Record + "\r\n");
  G.tx.NextPositionDue = Now() + 20;  // the next report comes after the first readings
  a.st.RunFor(120);
  const auto frames = a.tnc->Frames("@");
  ASSERT_FALSE(frames.empty());
  const std::string& last = frames.back().frame.text;
  EXPECT_EQ(last.substr(8, 24), "3859.11N/07629.11W_219/0") << last;  // time-stamped, weather symbol
  EXPECT_TRUE(last.ends_with("t071#0291p......h50b10132dU2k")) << last;  // no gauge units: the counter
  UseAuxChannel(nullptr);
}

}  // namespace
}  // namespace kelm::testing

namespace kelm::testing {
namespace {

TEST_F(WxStation, OwnReadingRaisesTheAlarm) {
  G.set.CenterLat = 49.06f;
  G.set.CenterLon = 72.03f;
  G.set.HighTempLimit = 70;
  Play(Record + "\r\n", 10, 1);
  station_.RunFor(10);
  EXPECT_EQ(G.dec.AlarmStation, 0);
  EXPECT_EQ(Own(10, 1), "A");
}

TEST_F(WxStation, HandEntry) {
  G.tx.PositionPeriod = 600;
  G.tx.NextPositionDue = station_.Clock() + 600;
  station_.vb().TypeKeys("0\r12\r\r-3\r5\r");
  EnterOwnWeather();
  EXPECT_EQ(text::RTrim(Own(37, 44)), "_360/012g...t-03r005p.......Manual");
  EXPECT_EQ(Own(12, 7), "211405z");
  EXPECT_EQ(G.tx.PositionPeriod, 15);
  EXPECT_EQ(G.tx.StatusPeriod, 15);
  EXPECT_LE(G.tx.NextPositionDue, station_.Clock());
}

TEST(WxStationOnAir, WeatherQueryFromTheMenu) {
  AirStation a;
  a.Start();
  a.st.Type("WQ");
  a.st.RunFor(3);
  EXPECT_EQ(a.tnc->Frames("?WX?").size(), 1u);
}

}  // namespace
}  // namespace kelm::testing
