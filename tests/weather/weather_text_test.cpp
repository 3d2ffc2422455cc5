// The weather text: the converter for each hardware record kind (received and own), the own
// smoothing and rain accounting, and the display strings of FormatWeather.
#include "weather/weather_text.h"

#include <gtest/gtest.h>

#include "core/state.h"
#include "harness/harness.h"
#include "text/text.h"
#include "transmit/transmit_state.h"
#include "weather/weather_state.h"

namespace kelm::testing {
namespace {

constexpr char Deg = char(248);

// An Ultimeter record: "!!" and the given 4-digit hexadecimal fields.
std::string Ultimeter(std::initializer_list<const char*> fields) {
  std::string r = "!!";
  for (const char* f : fields) r += f;
  return r;
}
// The ten fields of a plain record: gust 12 mph, direction 219, 71 F, rain counter 291, 1013.2 mb,
// indoor temperature, humidity 50 %, indoor humidity, date, time.
std::string Plain(const char* dir = "009C", const char* temp = "02C6", const char* rain = "0123") {
  return Ultimeter({"00C0", dir, temp, rain, "2794", "02BC", "01F4", "0000", "0010", "0020"});
}

class WeatherText : public ::testing::Test {
 protected:
  Station station_{1800540300.0};  // 2027-01-21 14:05:00 UTC
};

TEST_F(WeatherText, ReceivedRecordsOfEachKind) {
  struct Case {
    std::string data;  // as the dispatcher hands it: ":" (or "L") and the record
    int n;
    std::string text;
  } cases[] = {
      // "!!" of 42 characters: gust only, the raw rain counter with the short 24-hour field.
      {":" + Plain(), 42, "_219/...g012t071#0291p......h50b10132dU2kr"},
      // Negative temperature, north written 360, and sensors the station does not have.
      {":" + Plain("0000", "FFCE", "----"), 42, "_360/...g012t-05r...p.......h50b10132dU2kr"},
      {":" + Plain("----", "----"), 42, "_.../...g012t...#0291p......h50b10132dU2kr"},
      // 50 characters: the one-minute mean is the sustained speed.
      {":" + Plain() + "0030" + "0040", 42, "_219/004g012t071#0291p......h50b10132dU2kr"},
      // The "$ULT" packet form: humidity in the ninth field.
      {"LTW00C0009C02C6012327940000000000000258002A0020", 49, "_219/...g012t071#0291p......h60b10132dUpkm"},
      // U-II: "#" speeds are km/h, "*" speeds mph.
      {":#8208A00000064", 14, "_180/020g...t082#0100p......dUIIr"},
      {":*8208A00000064", 14, "_180/032g...t082#0100p......dUIIr"},
      {":*0208A00000000", 14, "_360/032g...t082r...p.......dUIIr"},
      // Lengths of no record kind.
      {":" + Plain().substr(1), 42, ""},
      {"", 14, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ConvertWeather(true, c.data, 0, c.n), c.text) << c.data;
}

TEST_F(WeatherText, OwnStationSmoothsTheWindAndCountsTheRain) {
  G.set.WxStationKind = -1;
  // Sustained and gust both follow the one wind reading: the gust rises at once when the reading
  // lies within 1.6 times it, the sustained speed is a running mean.
  const std::string calm = ":" + Ultimeter({"00A0", "009C", "02C6", "0000", "2794", "02BC", "01F4", "0000", "0010", "0020"});
  EXPECT_EQ(ConvertWeather(false, calm, 100, 0), "_219/004g001t071r000p000....h50b10132dU2k");
  EXPECT_EQ(ConvertWeather(false, calm, 100, 0).substr(0, 13), "_219/006g002t");
  EXPECT_EQ(ConvertWeather(false, calm, 100, 0).substr(0, 13), "_219/008g003t");

  // Rain: counts per inch 10, so each count is 10 hundredths.
  auto withRain = [](const char* counter) {
    return ":" + Ultimeter({"00A0", "009C", "02C6", counter, "2794", "02BC", "01F4", "0000", "0010", "0020"});
  };
  // The calm readings above had a counter of 0, which starts the history.
  EXPECT_EQ(ConvertWeather(false, withRain("0002"), 10, 0).substr(16, 8), "r020p020");
  EXPECT_EQ(ConvertWeather(false, withRain("0003"), 10, 0).substr(16, 8), "r030p030");
  EXPECT_EQ(ConvertWeather(false, withRain("0005"), 10, 0).substr(16, 8), "r050p050");  // +20
  // A jump of more than 20 hundredths in one reading is no rain: no weather text.
  EXPECT_EQ(ConvertWeather(false, withRain("0008"), 10, 0), BadRainText);  // +30
  // A counter that wrapped (or a station reset) starts the history afresh instead of refusing
  // every reading for a day.
  EXPECT_EQ(ConvertWeather(false, withRain("0001"), 10, 0).substr(16, 8), "r000p000");
  EXPECT_EQ(ConvertWeather(false, withRain("0002"), 10, 0).substr(16, 8), "r010p010");
  // Ten minutes on, the last hour is still counted from the start of the history.
  station_.vb().Advance(600);
  EXPECT_EQ(ConvertWeather(false, withRain("0003"), 10, 0).substr(16, 8), "r020p020");
}

TEST_F(WeatherText, OwnRainHistoryMovesWithTheClock) {
  G.set.WxStationKind = -1;
  auto at = [](int counter) {
    char hex[5];
    std::snprintf(hex, sizeof hex, "%04X", counter);
    return ConvertWeather(false, ":" + Ultimeter({"00A0", "009C", "02C6", hex, "2794", "02BC", "01F4", "0000", "0010", "0020"}), 100, 0)
        .substr(16, 8);
  };
  // The first reading starts the history, whatever the counter holds.
  EXPECT_EQ(at(100), "r000p000");  // 14:05
  // A reading every ten minutes, 2 hundredths more each time: each slot's snapshot is taken as
  // the clock leaves it.
  for (int i = 1; i <= 5; ++i) {
    station_.vb().Advance(600);
    at(100 + 2 * i);
  }
  station_.vb().Advance(600);  // 15:05: the last hour counts from the end of 14:00-14:10
  EXPECT_EQ(at(112), "r010p012");
  station_.vb().Advance(600);  // 15:15
  EXPECT_EQ(at(114), "r010p014");
}

TEST_F(WeatherText, OwnU2AndDavisRecords) {
  G.set.WxStationKind = -1;
  EXPECT_EQ(ConvertWeather(false, ":#8208A00000064", 0, 0), "_180/008g002t082#0100p......dUII");
  G.wx = {};
  G.set.WxStationKind = -5;  // Davis with barometer
  G.set.GroundLevelFt = 0;
  // Inside temp, outside temp -2.0 F (16-bit), speed 10, direction 0, 29.920 inHg, humidity 45,
  // rain counter 12.
  std::string davis;
  auto word = [&](int v) {
    davis += char(v & 0xFF);
    davis += char((v >> 8) & 0xFF);
  };
  word(700);
  word(65536 - 20);
  davis += char(10);
  word(0);
  word(29920);
  davis += char(40);
  davis += char(45);
  word(12);
  word(0);
  ASSERT_EQ(davis.size(), 15u);
  EXPECT_EQ(ConvertWeather(false, davis, 0, 0), "_360/004g001t-02#0012p......h45b10129dDvs");
  G.wx = {};
  G.set.WxStationKind = -4;  // no barometer
  EXPECT_EQ(ConvertWeather(false, davis, 0, 0), "_360/004g001t-02#0012p......h45dDvs");
}

TEST_F(WeatherText, ChangedOwnReportMakesThePositionDue) {
  G.set.WxStationKind = -1;
  G.set.AuxTransmitSecs = 540;
  const float now = station_.Clock();
  G.tx.NextPositionDue = now + 1000;
  ConvertWeather(false, ":" + Plain(), 0, 0);
  EXPECT_LT(G.tx.NextPositionDue, now);  // the first report is new
  G.tx.NextPositionDue = now + 1000;
  ConvertWeather(false, ":" + Plain(), 0, 0);  // the same again (the wind alone changes)
  EXPECT_EQ(G.tx.NextPositionDue, now + 1000);
  ConvertWeather(false, ":" + Plain("009C", "02D0"), 0, 0);  // 72 F
  EXPECT_LT(G.tx.NextPositionDue, now);
}

TEST_F(WeatherText, DisplayStrings) {
  struct Case {
    std::string text;
    bool metric;
    std::string wind, temperature, rain, barometer;
  } cases[] = {
      {"_220/004g005t077r000p000P000h50b09900", false, "220:004g005mph ", std::string("077") + Deg + "F ",
       "p00.00\"", "0990.0"},
      {"_220/004g005t077r125p000", false, "220:004g005mph ", std::string("077") + Deg + "F ", "R01.25\"", ""},
      {"_220/004g005t077r125p000", true, "220:006g005kph ", std::string("25") + Deg + "C  ", "R01.25\"", ""},
      {"_219/...g012t-05#0291p......h50b10132dU2kr", false, "219:...g012mph ", std::string("-05") + Deg + "F ",
       "#02.91\"", "1013.2"},
      // Not reported: dots stay dots, also in metric units; a source tag is no dew point.
      {"_.../...g...t...r...p.......dU2k", true, "...:...g...kph ", std::string("...") + Deg + "C  ",
       "        ", ""},
      // A METAR station: dew point and the four-digit pressure.
      {"W270/017g029t053d046b0163/METAR", false, "270:017g029mph ", std::string("053") + Deg + "F ",
       std::string("Dew046") + Deg, "1016.3"},
      {"W270/017g...t053d046b9987/METAR", false, "270:017g...mph ", std::string("053") + Deg + "F ",
       std::string("Dew046") + Deg, " 998.7"},
      {"Wno windg...t...d.../METAR", false, "", std::string("...") + Deg + "F ", "        ", ""},
  };
  for (const auto& c : cases) {
    G.set.MetricOn = c.metric;
    const WeatherTexts w = FormatWeather(c.text);
    EXPECT_EQ(w.wind, c.wind) << c.text;
    EXPECT_EQ(w.temperature, c.temperature) << c.text;
    EXPECT_EQ(w.rain, c.rain) << c.text;
    EXPECT_EQ(w.barometer, c.barometer) << c.text;
  }
}

TEST_F(WeatherText, WeatherLineInWords) {
  EXPECT_EQ(WeatherLine("KB1ABC    @211405z4000.00N/08000.00W_220/004g012t071r125p000"),
            std::string("KB1ABC   220:004g012mph 071") + Deg + "F R01.25\" ");
  EXPECT_EQ(WeatherLine("KB1ABC    @211405z4000.00N/08000.00W-home"), "KB1ABC   No WX reported");
}

}  // namespace
}  // namespace kelm::testing
