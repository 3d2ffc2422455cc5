// Weather alarms: the limits and the range of the test, the alarm menu (its limits, CLEAR and the
// rain restart), and the WX menu switches.
#include "weather/weather_alarms.h"

#include <gtest/gtest.h>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "platform/channel.h"
#include "serial/ports.h"
#include "station/keyboard.h"
#include "weather/weather_state.h"
#include "weather/wx_menu.h"

namespace kelm::testing {
namespace {

class WeatherAlarms : public DecodeTest {
 protected:
  WeatherAlarms() {
    G.set.CenterLat = 40;
    G.set.CenterLon = 80;
  }
  // A weather row at `lat` with the wind speed, temperature and rain fields given.
  static std::string Row(const std::string& wx, float lat = 40) {
    const std::string position = lat == 40 ? "4000.00N" : "4020.00N";
    return "N0WX      @211405z" + position + "/08000.00W" + wx;
  }
};

TEST_F(WeatherAlarms, LimitsAndRange) {
  struct Case {
    const char* wx;
    float high, low, rain, wind, range;
    bool alarm;
  } cases[] = {
      // Default limits: only extreme figures.
      {"_220/004g005t077r000p000", 999, -99, 99, 99, 1024, false},
      {"_220/004g005t999r000p000", 999, -99, 99, 99, 1024, true},
      {"_220/004g005t077r995p000", 999, -99, 99, 99, 1024, true},
      {"_220/099g005t077r000p000", 999, -99, 99, 99, 1024, true},
      // Wind limit 0 switches the wind test off.
      {"_220/150g005t077r000p000", 999, -99, 99, 0, 1024, false},
      // r125 reads 12 tenths.
      {"_220/004g005t077r125p000", 999, -99, 10, 99, 1024, true},
      {"_220/004g005t077r125p000", 999, -99, 13, 99, 1024, false},
      {"_220/004g005t077r000p000", 75, -99, 99, 99, 1024, true},
      {"_220/004g005t-05r000p000", 999, 0, 99, 99, 1024, true},
      {"_220/004g005t-05r000p000", 999, -10, 99, 99, 1024, false},
      // Fields not reported raise nothing (read as 0 they would raise a frost alarm everywhere).
      {"_220/...g...t...r...p...", 999, 10, 0, 1, 1024, false},
      // A raw rain counter has no "r" field to test.
      {"_219/...g012t071#0291p......h50b10132dU2kr", 999, -99, 1, 99, 1024, false},
  };
  for (const auto& c : cases) {
    G.set.HighTempLimit = c.high, G.set.LowTempLimit = c.low, G.set.RainLimitTenths = c.rain;
    G.set.WindLimit = c.wind, G.set.WxAlarmRangeMiles = c.range;
    EXPECT_EQ(WeatherAlarmTest(Row(c.wx)), c.alarm ? 12 : 0) << c.wx;
  }
  // A station 20 miles north of the centre: outside a 10-mile range, inside a 30-mile one.
  G.set.HighTempLimit = 75;
  G.set.WxAlarmRangeMiles = 10;
  EXPECT_EQ(WeatherAlarmTest(Row("_220/004g005t077r000p000", 40.33f)), 0);
  G.set.WxAlarmRangeMiles = 30;
  EXPECT_EQ(WeatherAlarmTest(Row("_220/004g005t077r000p000", 40.33f)), 12);
}

TEST_F(WeatherAlarms, AlarmMenu) {
  G.set.HighTempLimit = 999;
  station_.vb().TypeKeys("H85\r");
  WeatherAlarmMenu();
  EXPECT_EQ(G.set.HighTempLimit, 85);
  const std::string summary = station_.Row(G.scr.ScreenRows - 1);
  EXPECT_EQ(summary.substr(0, 17), " WEATHER ALARMS: ");
  EXPECT_EQ(summary.substr(27, 3), " 85");
  EXPECT_EQ(summary.substr(36, 4), "-99 ");
  // An empty answer keeps the limit.
  station_.vb().TypeKeys("W\r");
  WeatherAlarmMenu();
  EXPECT_EQ(G.set.WindLimit, 99);
  station_.vb().TypeKeys("A30\r");
  WeatherAlarmMenu();
  EXPECT_EQ(G.set.WxAlarmRangeMiles, 30);

  // CLEAR: the alarm station's mark goes; with none, only the index is reset.
  Hear("N0WX>KELM:!4903.50N/07201.75W_");
  const int wx = FindStation(text::Pad("N0WX", 9));
  G.dec.StationLine[size_t(wx)].Set(ColMark, 'A');
  G.dec.AlarmStation = wx;
  station_.vb().TypeKeys("C");
  WeatherAlarmMenu();
  EXPECT_EQ(G.dec.AlarmStation, -1);
  EXPECT_EQ(G.dec.StationLine[size_t(wx)].At(ColMark), ' ');
  station_.vb().TypeKeys("C");
  WeatherAlarmMenu();
  EXPECT_EQ(G.dec.AlarmStation, -1);

  // ZeroRn: the rain history starts again.
  G.wx.RainHistoryOn = true;
  station_.vb().TypeKeys("Z");
  WeatherAlarmMenu();
  EXPECT_FALSE(G.wx.RainHistoryOn);
}

TEST_F(WeatherAlarms, WxMenuSwitches) {
  int labels = 0;
  G.set.MetricOn = false;
  station_.vb().TypeKeys("M");
  EXPECT_EQ(WxMenu(labels), WxMenuAfter::RedrawMap);
  EXPECT_TRUE(G.set.MetricOn);
  station_.vb().TypeKeys("L");
  EXPECT_EQ(WxMenu(labels), WxMenuAfter::Nothing);
  EXPECT_TRUE(G.set.WxLogOn);
  station_.vb().TypeKeys("DJ");
  EXPECT_EQ(WxMenu(labels), WxMenuAfter::RedrawMap);
  EXPECT_TRUE(G.set.JustWxAlways);
  station_.vb().TypeKeys("C");
  EXPECT_EQ(WxMenu(labels), WxMenuAfter::LabelFormats);
  station_.vb().TypeKeys("\r");
  EXPECT_EQ(WxMenu(labels), WxMenuAfter::Nothing);
}

}  // namespace
}  // namespace kelm::testing
