// METAR and TAF import: the report groups (wind in knots, temperatures below zero, sea-level
// pressure), TAF AMD, which stations are searched, the latest-status line and the summary.
#include "weather/metar.h"

#include <gtest/gtest.h>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "decode/status_lines.h"
#include "weather/weather_state.h"
#include "weather/weather_text.h"

namespace kelm::testing {
namespace {

class Metar : public DecodeTest {
 protected:
  // A position-list station named `id` with symbol code "W".
  int AddAirport(const char* id) {
    AddStation(text::Pad(id, 9));
    StationRow& row = G.dec.StationLine[size_t(G.dec.CurStation)];
    row.SetMid(ColPosition, "3910.00N/07640.00W");
    row.Set(ColSymbol, 'W');
    return G.dec.CurStation;
  }
  std::string Line(int i) { return text::RTrim(G.dec.StationLine[size_t(i)].Str()); }
};

TEST_F(Metar, ReportsBecomeStationLines) {
  const int bwi = AddAirport("BWI");
  struct Case {
    const char* report;
    int taken;
    const char* tail;  // station line from column 12
  } cases[] = {
      // Knots become miles per hour; the gust field keeps the temperature where every weather
      // text has it.
      {"METAR KBWI 211550Z 27015KT 10SM FEW250 12/08 A3001 RMK SLP163", 8,
       "211550Z3910.00N/07640.00WW270/017g...t053d046b0163/METAR"},
      {"SPECI KBWI 211612Z 27015G25KT 1/2SM M05/M08 A2992 RMK SLP987", 8,
       "211612Z3910.00N/07640.00WW270/017g029t023d018b9987/SPECI"},
      {"METAR KBWI 211650Z VRB03KT 10SM M12/ A3001", 8, "211650Z3910.00N/07640.00WWVRB/003g...t011d.../METAR"},
      {"METAR KBWI 211750Z 00000KT 10SM", 8, "211750Z3910.00N/07640.00WW000/000g...t...d.../METAR"},
      {"TAF AMD KBWI 211720Z 2118/2224 31012KT P6SM SCT050", 6,
       "211720Z3910.00N/07640.00WW310/014g...t...d.../TAF K"},
      {"TAF KBWI 211720Z 2118/2224 31012KT P6SM SCT050", 6, "211720Z3910.00N/07640.00WW310/014g...t...d.../TAF K"},
      {"METAR KDCA 211550Z 27015KT", 0, "211720Z3910.00N/07640.00WW310/014g...t...d.../TAF K"},
      {"RMK nothing here", 0, "211720Z3910.00N/07640.00WW310/014g...t...d.../TAF K"},
      {"METAR KBWI 211850Z AUTO", 8, "211850Z3910.00N/07640.00WWno windg...t...d.../METAR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ApplyWeatherReport(c.report, bwi), c.taken) << c.report;
    EXPECT_EQ(Line(bwi).substr(11), c.tail) << c.report;
  }
  // The latest-status line holds the rest of the report after the wind group.
  ApplyWeatherReport("METAR KBWI 211550Z 27015KT 10SM FEW250 12/08 A3001", bwi);
  const int k = FindStatusLine(text::Pad("BWI", 9));
  ASSERT_GE(k, 0);
  EXPECT_EQ(text::RTrim(G.dec.StatusLines[size_t(k)].Mid(18)), "10SM FEW250 12/08 A3001");
  // The weather reads back in words.
  EXPECT_EQ(WeatherLine(G.dec.StationLine[size_t(bwi)].View()).substr(0, 24), "BWI      270:017g...mph ");
}

TEST_F(Metar, ImportFromTheFile) {
  Hear("N0AB>KELM:!4903.50N/07201.75W-");  // a station before the airports is not searched
  AddAirport("BWI");
  AddAirport("IAD");
  station_.WriteFile("METAR.TXT",
                     "Heading line\r\nMETAR KBWI 211550Z 27015KT 10SM 12/08 A3001\r\n"
                     "METAR KBWI 211650Z 28010KT 10SM 13/08 A3001\r\nMETAR KXYZ 211650Z 28010KT\r\n"
                     "TAF KIAD 211720Z 2118/2224 31012KT P6SM\r\n");
  station_.vb().TypeKeys("\r");
  ImportMetar();
  EXPECT_EQ(G.wx.MetarCount, 2);  // both BWI reports count; the later one wins
  EXPECT_EQ(G.wx.TafCount, 1);
  EXPECT_EQ(text::Mid(RowOf("BWI"), 12, 7), "211650Z");
  EXPECT_EQ(text::Trim(station_.Row(G.scr.ScreenRows - 1)), "Updated 3 stations on P-List with 2 METARs and 1 TAFs.");

  // A file named by the operator; a missing one is a file error, nothing changes.
  station_.WriteFile("LOGS\\TODAY.TXT", "METAR KIAD 211750Z 09005KT\r\n");
  station_.vb().TypeKeys("logs\\today.txt\r");
  ImportMetar();
  EXPECT_EQ(G.wx.MetarCount, 1);
  EXPECT_EQ(text::Mid(RowOf("IAD"), 38, 7), "090/006");
  const std::string before = RowOf("IAD");
  station_.vb().TypeKeys("NOSUCH.TXT\r");
  ImportMetar();
  EXPECT_EQ(RowOf("IAD"), before);
}

}  // namespace
}  // namespace kelm::testing
