// The own GPS through the main loop: on the aux port (the NMEA wait), and sharing the TNC port
// through the single-port switch (HSP on DTR, ESP by Ctrl-E), and the start-up placeholder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/state.h"
#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "gps/gps_state.h"
#include "gps/own_gps.h"
#include "gps/streets.h"
#include "map/hooking.h"
#include "platform/channel.h"
#include "platform/files.h"
#include "serial/hsp_switch.h"
#include "serial/ports.h"
#include "serial/serial_state.h"
#include "serial/tnc_control.h"
#include "station/mainloop.h"
#include "text/text.h"
#include "transmit/own_packets.h"

namespace kelm::testing {
namespace {

constexpr const char* Rmc = "$GPRMC,140510,A,4807.038,N,01131.000,E,022.4,084.4,210127,,*";

std::string WithChecksum(std::string sentence) {
  unsigned x = 0;
  for (size_t i = 1; i + 1 < sentence.size(); ++i) x ^= static_cast<unsigned char>(sentence[i]);
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X\r\n", x);
  return sentence + buf;
}

class AuxGpsTest : public DecodeTest {
 protected:
  AuxGpsTest() {
    auto fake = std::make_unique<platform::FakeChannel>();
    aux_ = fake.get();
    UseAuxChannel(std::move(fake));
    G.set.GpsOn = true;
    G.set.AuxRefreshSecs = 30;
    G.ser.AuxLastTime = station_.Clock();
    station_.vb().tonesTakeTime = false;
  }
  ~AuxGpsTest() override { UseAuxChannel(nullptr); }
  platform::FakeChannel* aux_;
};

TEST_F(AuxGpsTest, TheOwnStationFollowsTheGpsEachRefreshPeriod) {
  const double t = station_.Epoch();
  // A GPS that talks every second; the position moves north a minute every 10 s.
  for (int s = 1; s <= 100; ++s) {
    char lat[16];
    std::snprintf(lat, sizeof lat, "48%02d.000", 7 + s / 10);
    aux_->Script(t + s, WithChecksum("$GPGGA,1405" + std::to_string(10 + s % 50) + "," + lat +
                                     ",N,01131.000,E,1,08,0.9,545.4,M,,,,*") +
                            WithChecksum("$GPVTG,000.0,T,,M,010.0,N,,K*"));
  }
  station_.RunFor(29);
  EXPECT_EQ(Cols(G.dec.StationLine[0].Str(), 19, 7), "0000.00");  // not due yet
  station_.RunFor(4);
  EXPECT_EQ(Cols(G.dec.StationLine[0].Str(), 19, 18), "4810.00N/01131.00E");
  EXPECT_EQ(Cols(G.dec.StationLine[0].Str(), 38, 7), "000/010");
  EXPECT_EQ(Cols(G.dec.StationLine[0].Str(), 50, 13), "/good GGA FIX");
  station_.RunFor(31);
  EXPECT_EQ(Cols(G.dec.StationLine[0].Str(), 19, 7), "4813.00");
}

// A receiver that sends GGA (with the altitude) and RMC (with the course) every second: the own
// row has both, and so have the own beacon and the street export made from it.
TEST_F(AuxGpsTest, TheAltitudeOfTheGgaSurvivesTheRmcIntoTheBeaconAndTheStreetFile) {
  const double t = station_.Epoch();
  G.set.StreetOutputOn = true;
  for (int s = 1; s <= 40; ++s)
    aux_->Script(t + s, WithChecksum("$GPGGA,1405" + std::to_string(10 + s) +
                                     ",4807.038,N,01131.000,E,1,08,0.9,1598.6,M,,,,*") +
                            WithChecksum("$GPRMC,1405" + std::to_string(10 + s) +
                                         ",A,4807.038,N,01131.000,E,022.4,084.4,210127,,*"));
  station_.RunFor(35);
  const StationRow& own = G.dec.StationLine[0];
  ASSERT_EQ(own.Mid(19, 18), "4807.03N/01131.00E");
  EXPECT_EQ(own.Mid(38, 7), "084/022");
  EXPECT_EQ(own.Mid(63, 9), "/A=005244");  // 1598.6 m
  StationRow copy = own;
  EXPECT_NE(PositionPacketText(copy).find("084/022/KELM/good RMC Fix/A=005244"), std::string::npos)
      << PositionPacketText(copy);
  WriteStreetFiles();
  std::string street;
  ASSERT_EQ(platform::ReadFile("STREETS1.GPS", street), 0);
  EXPECT_NE(street.find("/084/022/A=005244"), std::string::npos) << street;
}

// The own row's read-out under the positions page (Enter on the row shows it) follows the GPS as
// the row and the beacon do; another station's read-out is left as it is.
TEST_F(AuxGpsTest, TheOwnRowsReadOutShowsThePositionThatGoesOut) {
  const double t = station_.Epoch();
  for (int s = 1; s <= 70; ++s)
    aux_->Script(t + s, WithChecksum("$GPGGA,1405" + std::to_string(10 + s % 50) +
                                     ",4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,*") +
                            WithChecksum("$GPVTG,000.0,T,,M,010.0,N,,K*"));
  station_.Key("p");
  station_.Pass();
  ShowStationInfo(0);
  ASSERT_NE(station_.Row(23).find("0000.00N/00000.00W"), std::string::npos) << station_.Row(23);
  station_.RunFor(35);
  StationRow own = G.dec.StationLine[0];
  ASSERT_NE(PositionPacketText(own).find("4807.03N/01131.00E"), std::string::npos) << PositionPacketText(own);
  EXPECT_EQ(station_.Read(6, 19, 18), "4807.03N/01131.00E") << "the own row on the page";
  EXPECT_EQ(station_.Read(23, 1, 5 + 9 + 18), " Pos:" + std::string(own.Mid(10, 9 + 18))) << "its read-out";

  Hear("N0XYZ>KELMT3:!3901.00N/10401.00W-");
  const int other = FindStation(text::Pad("N0XYZ", 9));
  ShowStationInfo(other);
  const std::string readOut = station_.Row(23);
  station_.RunFor(31);  // the next fix
  EXPECT_EQ(station_.Row(23), readOut) << "another station's read-out";
}

// A read that never completes a fix (a GPS that is silent, sends positions without a course,
// sends garbled sentences or never ends a line) is steps of the loop: a key typed during it is
// read at once, the read gives up 3 s after it began, and the next one comes a period later.
TEST_F(AuxGpsTest, AReadThatNeverCompletesNeverHoldsTheKeys) {
  const std::string ggaOnly = WithChecksum("$GPGGA,140510,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,*");
  struct Case {
    const char* name;
    std::string every;  // sent every 0.2 s
  } cases[] = {
      {"silent", ""},
      {"positions without a course", ggaOnly},
      {"garbled", "$GPRMC,1405\x01\xff,A,48*00\r\n$GPVTG,,,,*7F\r\n"},
      {"no line end", "$GPRMC,140510,A,4807.038,N,01131.000,E"},
  };
  double keyReadAt = 0;
  station_.vb().onKeyRead = [&](const std::string&) { keyReadAt = station_.Epoch(); };
  for (const Case& c : cases) {
    const double base = station_.Epoch();
    G.ser.AuxLastTime = station_.Clock();
    if (!c.every.empty())
      for (int k = 1; k <= 200; ++k) aux_->Script(base + 0.2 * k, c.every);
    station_.Key("H", 31);  // a second into the read
    station_.RunFor(40);
    EXPECT_NEAR(keyReadAt, base + 31, 0.02) << c.name;
    EXPECT_FALSE(G.gps.Reading) << c.name;
    EXPECT_GT(G.ser.AuxLastTime, float(std::fmod(base, 86400.0)) + 32.9f) << c.name << ": the read gave up after 3 s";
    EXPECT_LT(G.ser.AuxLastTime, float(std::fmod(base, 86400.0)) + 33.2f) << c.name;
    EXPECT_LE(G.gps.AuxText.size(), size_t(GpsLineLimit)) << c.name;
  }
}

TEST(StartUp, AConfiguredGpsStartsTheOwnPositionEmpty) {
  Station station;
  station.WriteFile("BACKUP.BK", "");
  StartOptions options;
  options.sets = {{"GpsOn", "-1"}};
  G.dec.StationLine[0] = "NOCALL    @211400z3859.11N/07629.11W-home";
  station.Start("/N", options);
  EXPECT_EQ(G.dec.StationLine[0].Mid(19, 18), "0000.00N/00000.00W");
}

class SinglePortTest : public DecodeTest {
 protected:
  SinglePortTest() {
    auto fake = std::make_unique<platform::FakeChannel>();
    tnc_ = fake.get();
    UseTncChannel(std::move(fake));
    G.set.TncPortOn = true;
    G.set.GpsPortMode = -1;
    G.set.HspMode = -1;
    G.set.AuxRefreshSecs = 30;
    G.ser.AuxLastTime = station_.Clock();
    station_.vb().tonesTakeTime = false;
  }
  ~SinglePortTest() override { UseTncChannel(nullptr); }
  // Runs single passes until `done` holds (true) or `seconds` have passed (false).
  template <class F>
  bool RunUntil(F done, double seconds) {
    const double end = station_.Epoch() + seconds;
    while (station_.Epoch() < end) {
      station_.Pass();
      if (done()) return true;
    }
    return false;
  }
  platform::FakeChannel* tnc_;
};

TEST_F(SinglePortTest, SwitchesToTheGpsForAFixAndBackAtOnce) {
  const double t = station_.Epoch();
  const float start = station_.Clock();
  tnc_->Script(t + 31, WithChecksum(Rmc));  // the GPS answers 1 s after the switch
  ASSERT_TRUE(RunUntil([] { return HspSwitchOnGps(); }, 31));
  EXPECT_FALSE(tnc_->dtr);
  EXPECT_NEAR(G.ser.HspSwitchTime - start, 30, 0.1);  // after the refresh period
  EXPECT_EQ(station_.Read(1, 61, 20), "Toggling for NMEA...");
  ASSERT_TRUE(RunUntil([] { return !HspSwitchOnGps(); }, 3));
  EXPECT_TRUE(tnc_->dtr);
  EXPECT_TRUE(tnc_->rts);
  EXPECT_NEAR(G.ser.AuxLastTime - G.ser.HspSwitchTime, 1, 0.1);  // back as soon as the fix came
  EXPECT_EQ(station_.Read(1, 61, 20), "HSP returned to TNC.");
  EXPECT_EQ(G.dec.StationLine[0].Mid(19, 18), "4807.03N/01131.00E");
  EXPECT_EQ(tnc_->Written().find('\x05'), std::string::npos);  // HSP sends no Ctrl-E
  // The next switch comes a refresh period after the return.
  const float back = G.ser.AuxLastTime;
  ASSERT_TRUE(RunUntil([] { return HspSwitchOnGps(); }, 31));
  EXPECT_NEAR(G.ser.HspSwitchTime - back, 30, 0.1);
}

TEST_F(SinglePortTest, AGpsThatSaysNothingTimesOutAfterTwoSeconds) {
  ASSERT_TRUE(RunUntil([] { return HspSwitchOnGps(); }, 31));
  ASSERT_TRUE(RunUntil([] { return !HspSwitchOnGps(); }, 3));
  EXPECT_NEAR(G.ser.AuxLastTime - G.ser.HspSwitchTime, 2, 0.1);
  EXPECT_EQ(station_.Read(1, 61, 20), "HSP PORT TIME OUT...");
}

TEST_F(SinglePortTest, EspSendsOneCtrlEPerSwitch) {
  G.set.HspMode = -2;
  station_.RunFor(31 + 3 + 30 + 3);
  int ctrlE = 0;
  for (char c : tnc_->Written()) ctrlE += c == '\x05';
  EXPECT_EQ(ctrlE, 2);
}

TEST_F(SinglePortTest, TheViewPageKeepsTheTnc) {
  G.scr.DisplayMode = "VIEW";
  station_.RunFor(95);
  EXPECT_FALSE(HspSwitchOnGps());
  EXPECT_TRUE(tnc_->Written().empty());
}

}  // namespace
}  // namespace kelm::testing
