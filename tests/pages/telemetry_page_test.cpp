// The telemetry page: the field reader, the default columns with raw values, definition messages
// (the latest of each kind, heard or own), equations applied to each channel, bits against their
// senses, Mic-E telemetry, the redraw while shown, and the demo channel's page as a golden screen
// (telemetry_page.golden beside this file; KELM_UPDATE_GOLDEN=1 rewrites it).
#include "pages/telemetry_page.h"

#include <fstream>
#include <sstream>

#include "messaging/message_commands.h"
#include "messaging/message_state.h"
#include "messaging/messaging_fixture.h"
#include "messaging/outgoing.h"

namespace kelm::testing {
namespace {

const std::string GoldenPath = std::string(KELM_TEST_DATA_DIR) + "/../pages/telemetry_page.golden";
const std::string DemoTraffic = std::string(KELM_TEST_DATA_DIR) + "/../../data/DEMO/TRAFFIC.TXT";

class Telemetry : public MessagingTest {
 protected:
  // Hears a line after the duplicate filter's 10 s.
  void HearLater(const std::string& line) {
    station_.vb().Advance(11);
    Hear(line);
  }
  std::string Shown(int row) { return text::RTrim(station_.Row(row)); }
};

TEST(TelemetryFieldTest, FieldsUpToEachCommaAndTheNumberLeftOut) {
  struct Case {
    const char* list;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"a,bc,,d", {"a", "bc", "", "d", ""}},
      {"0,1,0{12", {"0", "1", "0", ""}},  // the message number after the last field
      {"x{y,1", {"x{y", "1", ""}},        // a "{" not near the end is text
      {"", {"", ""}},
  };
  for (const auto& c : cases) {
    int pos = 1;
    for (const auto& f : c.fields) EXPECT_EQ(TelemetryField(c.list, pos), f) << c.list;
  }
}

TEST_F(Telemetry, WithoutDefinitionsTheDefaultNamesAndRawValues) {
  HearLater("N0TLM>KELM,WIDE:T#005,199,000,255,073,123,01101001");
  DrawTelemetryPage(true);
  EXPECT_EQ(G.scr.DisplayMode, "TLM");
  EXPECT_EQ(Shown(2), "   KELM TELEMETRY FOR the KELM Mic-Encoder");
  EXPECT_EQ(Shown(4), "CALL   SER TIME Battery DIGI>1 Temp  Rate  AD-4 Bit 1 Bit2 Bit Bit Bit X  Y  Z");
  EXPECT_EQ(Shown(5), "                .1volts SSID=0 Deg F Pot   unit");
  EXPECT_EQ(Shown(6), "------ --- ---- ------- ------ ----- ----- ---- ----- ---- --- --- --- -- -- --");
  // Each bit equal to its sense (1) shows its name; a name or "...    " is cut to the column.
  EXPECT_EQ(Shown(7), "N0TLM  005 1405  199     0      255   73    123 ...   Bit2 Bit ... Bit ......Z");
}

TEST_F(Telemetry, EquationsUnitsAndBitSensesFromTheLatestMessages) {
  HearLater("N0TLM>KELM,WIDE::N0TLM    :EQNS.0,9,0,0,1,0,0,1,0,0,1,0,0,1,0");
  HearLater("N0TLM>KELM,WIDE::N0TLM    :EQNS.0,0.1,0,0.01,1,2,0,-1,0,0,1,0,0,1,0{7");  // the newer wins
  HearLater("N0TLM>KELM,WIDE::N0TLM    :BITS.10000000,Mast{3");
  HearLater("N0TLM>KELM,WIDE::N0TLM    :PARM.Volt,Temp,Air,Lux,Wind,Door,Pwr,Heat,Fan,Pump,Sol,Alm,Z");
  HearLater("N0TLM>KELM,WIDE:T#005,199,010,255,073,123,01101001");
  DrawTelemetryPage(true);
  EXPECT_EQ(Shown(2), "   KELM TELEMETRY FOR Mast") << "the message number is no part of the title";
  EXPECT_EQ(station_.Read(4, 17, 20), "Volt    Temp   Air  ");
  // 199 x 0.1; 0.01 x 10^2 + 10 + 2; -255; 73; 123
  EXPECT_EQ(station_.Read(7, 17, 32), " 19.9    13    -255   73    123 ");
  // The bits 01101001 against the senses 10000000: the 4th, 6th and 7th agree.
  EXPECT_EQ(station_.Read(7, 49, 32), "...   ...  ... Fan ... SolAlm...");
  // Own definitions count too (the outgoing lines are read after the heard ones).
  G.msg.OutgoingLines[size_t(++G.msg.OutgoingCount)] = "";
  NumberAndStore("To N0TLM    :UNIT.V,C", "");
  DrawTelemetryPage(true);
  EXPECT_EQ(station_.Read(5, 17, 10), "V       C ");
}

TEST_F(Telemetry, MicETelemetryAndTheRedrawWhileShown) {
  DrawTelemetryPage(true);
  EXPECT_EQ(Shown(7), "");
  HearLater("N0TLM>KELM,WIDE:T#MIC,033,---,034,---,---");
  EXPECT_EQ(station_.Read(7, 1, 36), "N0TLM  MIC 1405  33      0      34  ")
      << "drawn when filed; --- reads 0";
  HearLater("N0TLM>KELM,WIDE:T#06,12,13,14,15,16,11111111");  // no "," at column 23
  HearLater("N0TLM-2>KELM,WIDE:T#007,001,002,003,004,005,11111111");
  EXPECT_EQ(station_.Read(7, 1, 10), "N0TLM- 007") << "newest first";
  EXPECT_EQ(station_.Read(8, 1, 10), "N0TLM  MIC");
  EXPECT_EQ(Shown(9), "");
  // Not redrawn while another page is shown.
  ShowMessagePage();
  HearLater("N0TLM-3>KELM,WIDE:T#008,001,002,003,004,005,11111111");
  EXPECT_EQ(G.scr.DisplayMode, "READ");
}

TEST_F(Telemetry, TheDemoChannelShowsNamedScaledChannels) {
  std::ifstream in(DemoTraffic, std::ios::binary);
  ASSERT_TRUE(in) << DemoTraffic;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    for (const char* tag : {"{MYCALL9}", "{MYCALL}", "{DHM}"}) {
      const std::string with = std::string(tag) == "{MYCALL9}"  ? "NOCALL-9 "
                               : std::string(tag) == "{MYCALL}" ? "NOCALL-9"
                                                                : "211405";
      for (size_t at; (at = line.find(tag)) != std::string::npos;)
        line.replace(at, std::string(tag).size(), with);
    }
    HearLater(line);
  }
  DrawTelemetryPage(true);
  const std::string picture = station_.Dump();
  if (std::getenv("KELM_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(GoldenPath, std::ios::binary) << picture;
    GTEST_SKIP() << "golden screen written";
  }
  std::ifstream golden(GoldenPath, std::ios::binary);
  ASSERT_TRUE(golden) << GoldenPath;
  std::stringstream expected;
  expected << golden.rdbuf();
  EXPECT_EQ(picture, expected.str()) << "the screen now:\n" << picture;
}

}  // namespace
}  // namespace kelm::testing
