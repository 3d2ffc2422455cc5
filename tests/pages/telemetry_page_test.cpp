// The telemetry page: the record and field readers, the default columns with raw values,
// definition messages (the latest of each kind, heard or own, for the station they describe),
// equations applied to each channel, bits against their senses, Mic-E telemetry, the redraw while
// shown, and the demo channel's page as a golden screen (telemetry_page.golden beside this file;
// KELM_UPDATE_GOLDEN=1 rewrites it).
#include "pages/telemetry_page.h"

#include <fstream>

#include "decode/telemetry.h"
#include "decode/telemetry_record.h"
#include "harness/golden.h"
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

// Each field runs to its comma, whatever its width; "---" and other non-numbers hold no value.
TEST(ReadTelemetryRecordTest, FieldByFieldAtTheCommas) {
  struct Case {
    const char* text;
    const char* sequence;        // nullptr: not a record
    std::vector<double> values;  // of the channels that hold a number
    const char* present;         // "1" for a channel with a number
    const char* bits;
  } cases[] = {
      {"T#005,199,000,255,073,123,01101001", "005", {199, 0, 255, 73, 123}, "11111", "01101001"},
      {"T#48,143,7,1023,2,55,10000000", "48", {143, 7, 1023, 2, 55}, "11111", "10000000"},
      {"T#1,1.25,-3,0.5,12,99999,1", "1", {1.25, -3, 0.5, 12, 99999}, "11111", "1"},
      {"T#MIC,033,---,034,---,---", "MIC", {33, 34}, "10100", ""},
      {"T#007,190,000,240,072,120,01100000 mast top", "007", {190, 0, 240, 72, 120}, "11111", "01100000"},
      {"T#12,1,2", "12", {1, 2}, "11000", ""},  // a short record keeps what it has
      {"T#12,,5,x1,  7 ,1e3,0110", "12", {5, 7}, "01010", "0110"},
      // Whole numbers of every length and sign; a sign alone or inside is no number.
      {"T#2,-0,1234567890123456,123456789012345,-,1-2,1", "2", {-0.0, 1234567890123456.0, 123456789012345.0},
       "11100", "1"},
      {"T#3,--5,-07,+12,12345678901234567890,9", "3", {-7, 12, 12345678901234567890.0, 9}, "01111", ""},
      {"T#005", nullptr, {}, "", ""},  // no comma after the sequence
      {"Temperature 21C", nullptr, {}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TelemetryRecord r;
    const bool read = ReadTelemetryRecord(c.text, r);
    ASSERT_EQ(read, c.sequence != nullptr);
    if (!read) continue;
    EXPECT_EQ(r.sequence, c.sequence);
    std::string present;
    std::vector<double> values;
    for (const auto& v : r.values) {
      present += v ? '1' : '0';
      if (v) values.push_back(*v);
    }
    EXPECT_EQ(present, c.present);
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(r.bits, c.bits);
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

// Channel and bit names in UTF-8 show as their characters and keep every column in place.
TEST_F(Telemetry, NamesInUtf8KeepTheColumns) {
  HearLater("N0TLM>KELM,WIDE::N0TLM    :PARM.Sp\xc3\xa4nnung,\xc2\xb0" "C,Luft,Lux,Wind,T\xc3\xbcr,Pwr,Heat,Fan,Pump,Sol,Alm,Z");
  HearLater("N0TLM>KELM,WIDE:T#005,199,010,255,073,123,11111111");
  DrawTelemetryPage(true);
  EXPECT_EQ(station_.Read(4, 17, 24), "Sp\xc3\xa4nnung\xc2\xb0" "C     Luft  Lux");
  EXPECT_EQ(station_.Read(4, 49, 6), "T\xc3\xbcr   ");
  EXPECT_EQ(station_.Read(7, 17, 32), " 199     10     255   73    123 ");
  EXPECT_EQ(station_.Read(7, 49, 32), "T\xc3\xbcr   Pwr  HeatFan PumpSolAlmZ  ") << "the names after the umlaut in place";
}

// Records of other widths are read at their commas: the fixed columns misread "T#48,143,..."
// or skipped it.
TEST_F(Telemetry, RecordsOfAnyWidthAreShownValueByValue) {
  HearLater("N0TLM>KELM,WIDE:T#48,143,7,1023,2,55,10000000");
  HearLater("N0TLM>KELM,WIDE:T#1,1.5,-3,0,12,99,1");
  DrawTelemetryPage(true);
  EXPECT_EQ(station_.Read(7, 1, 48), "N0TLM  1   1405  1.5    -3      0     12    99  ");
  EXPECT_EQ(station_.Read(7, 49, 6), "Bit 1 ") << "the one bit sent, equal to its sense";
  EXPECT_EQ(station_.Read(7, 55, 5), "...  ") << "bits not sent show no name";
  EXPECT_EQ(station_.Read(8, 1, 48), "N0TLM  48  1405  143     7      1023  2     55  ");
}

// Each station's lines are read with its own definitions: names, units, equations and bits are
// kept per station, and the same text sent by two stations is filed for both.
TEST_F(Telemetry, EachStationWithItsOwnDefinitions) {
  for (const char* call : {"N0TLM-11", "KD0WX"}) {
    HearLater(std::string(call) + ">KELM,WIDE::" + text::Pad(call, 9) + ":PARM.Volt,Temp,Air,Lux,Wind");
  }
  HearLater("N0TLM-11>KELM,WIDE::N0TLM-11 :EQNS.0,0.1,0,0,1,0,0,1,0,0,1,0,0,1,0");
  HearLater("N0TLM-11>KELM,WIDE::N0TLM-11 :BITS.11111111,Weather mast");
  HearLater("KD0WX>KELM,WIDE::KD0WX    :UNIT.V,C,C,lx,kt{5");
  HearLater("KD0RLY>KELM,WIDE:T#007,190,000,240,072,120,01100000");
  HearLater("N0TLM-11>KELM,WIDE:T#005,199,000,255,073,123,01101001");
  HearLater("KD0WX>KELM,WIDE:T#101,120,021,300,000,007,00000000");
  DrawTelemetryPage(true);
  // The newest station's definitions head the page.
  EXPECT_EQ(Shown(2), "   KELM TELEMETRY FOR the KELM Mic-Encoder");
  EXPECT_EQ(station_.Read(4, 17, 26), "Volt    Temp   Air   Lux  ");
  EXPECT_EQ(station_.Read(5, 17, 26), "V       C      C     lx   ");
  EXPECT_EQ(station_.Read(7, 1, 40), "KD0WX  101 1406  120     21     300   0 ");
  // N0TLM-11: the same names, the default units and its own equations and title.
  EXPECT_EQ(station_.Read(8, 1, 42), "Weather mast    Volt    Temp   Air   Lux  ");
  EXPECT_EQ(station_.Read(9, 1, 47), "                .1volts SSID=0 Deg F Pot   unit");
  EXPECT_EQ(station_.Read(10, 1, 40), "N0TLM- 005 1406  19.9    0      255   73");
  // KD0RLY defined nothing: the default names, raw values.
  EXPECT_EQ(station_.Read(11, 1, 42), "the KELM Mic-En Battery DIGI>1 Temp  Rate ");
  EXPECT_EQ(station_.Read(12, 17, 31), ".1volts SSID=0 Deg F Pot   unit");
  EXPECT_EQ(station_.Read(13, 1, 40), "KD0RLY 007 1406  190     0      240   72");
}

// Definitions are filed for the station they are addressed to (a ground station may send them for
// its balloon), stay filed however much traffic passes through the ring, and a reloaded ring
// (a backup) still gives the definitions a station sent to itself.
TEST_F(Telemetry, DefinitionsForTheirStationOutlastTheRing) {
  HearLater("N0QBF>KELM,WIDE::N0QBF-11 :EQNS.0,2,0,0,1,0,0,1,0,0,1,0,0,1,0");
  for (int i = 0; i < MaxMessages + 5; ++i)
    HearLater("N0ABC>KELM,WIDE::N0XYZ    :Traffic " + std::to_string(i) + "{" + std::to_string(i + 1));
  HearLater("N0QBF-11>KELM,WIDE:T#001,100,0,0,0,0,00000000");
  HearLater("N0QBF>KELM,WIDE:T#002,100,0,0,0,0,00000000");
  DrawTelemetryPage(true);
  EXPECT_EQ(station_.Read(7, 1, 24), "N0QBF  002 1413  100    ");
  EXPECT_EQ(station_.Read(8, 1, 24), "N0QBF- 001 1413  200    ");

  G.dec.Telemetry = TelemetryStore{};  // as after a reload: only the ring holds definitions
  G.msg.TrafficLines[1] = "N0TLM>N0TLM:EQNS.0,3,0,0,1,0,0,1,0,0,1,0,0,1,0{4";
  G.msg.TrafficLines[2] = "N0ABC>N0TLM:EQNS.0,5,0,0,1,0,0,1,0,0,1,0,0,1,0{4";  // for another station
  EXPECT_EQ(TelemetryColumnsFor("N0TLM").equations, "0,3,0,0,1,0,0,1,0,0,1,0,0,1,0");
  EXPECT_EQ(TelemetryColumnsFor("N0TLM-1").equations, "0,1,0,0,1,0,0,1,0,0,1,0,0,1,0");
}

TEST_F(Telemetry, MicETelemetryAndTheRedrawWhileShown) {
  DrawTelemetryPage(true);
  EXPECT_EQ(Shown(7), "");
  HearLater("N0TLM>KELM,WIDE:T#MIC,033,---,034,---,---");
  EXPECT_EQ(station_.Read(7, 1, 36), "N0TLM  MIC 1405  33      0      34  ")
      << "drawn when filed; --- reads 0";
  HearLater("N0TLM>KELM,WIDE:T#06,12,13,14,15,16,11111111");  // a sequence of two digits
  HearLater("N0TLM-2>KELM,WIDE:T#007,001,002,003,004,005,11111111");
  EXPECT_EQ(station_.Read(7, 1, 10), "N0TLM- 007") << "newest first";
  EXPECT_EQ(station_.Read(8, 1, 10), "N0TLM  06 ") << "then the other station's lines, newest first";
  EXPECT_EQ(station_.Read(9, 1, 10), "N0TLM  MIC");
  EXPECT_EQ(Shown(10), "");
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
  testing::ExpectGolden(GoldenPath, picture);
}

}  // namespace
}  // namespace kelm::testing
