// Mic-E: the destination table and its flags, longitude offsets and wraps, speed and course, the
// message texts and custom messages, the emergency alarm, the three telemetry forms, the status
// text, and the rewritten line as the position step stores it.
#include "decode/mic_e.h"

#include <gtest/gtest.h>

#include <random>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "decode/line_clock.h"
#include "decode/status_lines.h"

namespace kelm::testing {
namespace {

TEST(TwoDigits, LastTwoDigitsOfCodeMinus28) {
  struct Case {
    int code;
    const char* want;
  } cases[] = {{28, "00"}, {33, "05"}, {127, "99"}, {140, "12"}, {255, "27"}, {20, "-8"}, {0, "28"}};
  for (const auto& c : cases) EXPECT_EQ(TwoDigits(c.code), c.want) << c.code;
}

class MicE : public DecodeTest {
 protected:
  MicE() { ReadLineClock(); }
  // Decodes payload `payload` sent to `dest`; returns the rewritten payload (trailing blanks cut).
  std::string Decode(std::string_view dest, std::string_view payload, bool statusForm = true) {
    std::string line = "N0CALL>" + std::string(dest) + ":" + std::string(payload);
    G.dec.rx.MicEStatusForm = statusForm;
    DecodeMicE(dest, line, 8 + int(dest.size()), telemetry, status);
    return text::RTrim(line.substr(8 + dest.size()));
  }
  std::string telemetry, status;
};

TEST_F(MicE, PositionCourseSpeedAndMessage) {
  struct Case {
    const char* dest;
    const char* payload;
    const char* want;
  } cases[] = {
      // Latitude 33 25.64 N, message 3, offset 0, west; minutes 67 wrap to 07; speed byte "n" lowered.
      {"S32U6T", "`(_fn\"Oj/", "/211405z3325.64N/01207.74Wj251/020/Mic-E/M3/Returning."},
      {"S32UPT", "`t_fn\"Oj/", "/211405z3325.04N/10807.74Wj251/020/Mic-E/M3/Returning."},  // 188 is 108
      {"S32UPT", "`{_fn\"Oj/", "/211405z3325.04N/00507.74Wj251/020/Mic-E/M3/Returning."},  // 195 is 5
      {"P0PZ1Y", "'(_fn\"Oj\\", "/211405z000 .19N\\01207.74Wj251/020/Old-E/M2/In Service"},
      {"KLZ0Q1", "`(_fn\"Oj/",
       "/211405z   0.11S/11207.74Ej251/020/Mic-E/C6/Custom   6"},  // blanks: ambiguity
      {"PPP0P0", "`(_fn\"Oj/", "/211405z0000.00S/11207.74Ej251/020/Mic-E/M0/Off duty.."},
      {"A32U6T", "`(_fn\"Oj/", "/211405z0325.64N/01207.74Wj251/020/Mic-E/C3/Custom   3"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.dest, c.payload), c.want) << c.dest << " " << c.payload;
  // Without the status form the table is "/" and the ninth byte starts the status text.
  EXPECT_EQ(Decode("S32U6T", "\x1c(_fn\"Ojhello", false),
            "/211405z3325.64N/01207.74Wj251/020/Old-b/M3/Returning.");
  EXPECT_EQ(status, ">Mic-E: hello");
}

TEST_F(MicE, TelemetryForms) {
  struct Case {
    const char* payload;
    const char* telemetry;
    const char* status;
  } cases[] = {
      {"`(_fn\"Oj\x1d!\"#$%Rest", "T#MIC,033,034,035,036,037", ">Mic-E: Rest"},
      {"`(_fn\"Oj/'0A1B2C3D4EWX", "T#MIC,010,027,044,061,078", ">Mic-E: WX"},
      {"`(_fn\"Oj/`FF10", "T#MIC,255,---,016,---,---", ""},
      {"`(_fn\"Oj/Just text", "", ">Mic-E: Just text"},
      {"`(_fn\"Oj/", "", ""},
      // Only a whole block of hexadecimal digits is telemetry; anything else is status text.
      {"`(_fn\"Oj/'1020 commeeeent", "", ">Mic-E: '1020 commeeeent"},
      {"`(_fn\"Oj/`ff10", "", ">Mic-E: `ff10"},
      {"`(_fn\"Oj/`FF1", "", ">Mic-E: `FF1"},
      {"`(_fn\"Oj/'0A1B2C3D4", "", ">Mic-E: '0A1B2C3D4"},
      {"`(_fn\"Oj\x1d!\"#$", "", ">Mic-E: !\"#$"},  // four of the five bytes
  };
  for (const auto& c : cases) {
    Decode("S32U6T", c.payload);
    EXPECT_EQ(telemetry, c.telemetry) << c.payload;
    EXPECT_EQ(status, c.status) << c.payload;
  }
}

// The altitude in the status text, three base-91 digits and "}" in metres above -10,000 m, goes
// into the row as "/A=" feet and out of the status text, wherever in the text it stands.
TEST_F(MicE, AltitudeFromTheStatusText) {
  struct Case {
    const char* payload;
    const char* altitude;  // what follows the comment, "" none
    const char* status;
    long feet;
  } cases[] = {
      {"`(_fn\"Oj/\"4T}Enroute home", "/A=000200", ">Mic-E: Enroute home", 200},  // 61 m
      {"`(_fn\"Oj/\"4T}", "/A=000200", "", 200},
      {"`(_fn\"Oj/>\"4T}Going home", "/A=000200", ">TH-D7:>Going home", 200},
      {"`(_fn\"Oj/Mobile \"4T} on the way", "/A=000200", ">Mic-E: Mobile  on the way", 200},
      {"`(_fn\"Oj/\"/0}Dead Sea", "/A=-01411", ">Mic-E: Dead Sea", -1411},  // 430 m below
      {"`(_fn\"Oj/%lT}Balloon", "/A=098425", ">Mic-E: Balloon", 98425},     // 30,000 m
      {"`(_fn\"Oj/`FF10\"4T}Hi", "/A=000200", ">Mic-E: Hi", 200},           // after telemetry
      {"`(_fn\"Oj/ab} x y} {x}", "", ">Mic-E: ab} x y} {x}", 0},            // no three digits before "}"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payload);
    G.dec.rx.Reset();
    const std::string rewritten = Decode("S32U6T", c.payload);
    EXPECT_EQ(rewritten.substr(40, 14), "/M3/Returning.");
    EXPECT_EQ(rewritten.substr(54), c.altitude);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(G.dec.rx.AltitudeFeet.value_or(0), c.feet);
  }
}

TEST_F(MicE, ReceivedAltitudeIsStoredAndLeavesTheStatusText) {
  Hear("N0CALL-9>S32U6T,WIDE1-1:`(_fn\"Oj/\"4T}Enroute home");
  const std::string row = RowOf("N0CALL-9");
  EXPECT_EQ(text::RTrim(Cols(row, 45, 36)), "/Mic-E/M3/Returning./A=000200");
  const int k = FindStatusLine(text::Pad("N0CALL-9", 9));
  ASSERT_GE(k, 0);
  EXPECT_EQ(text::RTrim(G.dec.StatusLines[size_t(k)].Mid(18)), ">Mic-E: Enroute home");
  // The next report carries none: the old altitude does not stay in the row.
  HearAfter(31, "N0CALL-9>S32U6T,WIDE1-1:`(_fn\"Oj/Enroute home");
  EXPECT_EQ(text::RTrim(Cols(RowOf("N0CALL-9"), 45, 36)), "/Mic-E/M3/Returning.");
}

TEST_F(MicE, StatusPrefixAndKind) {
  EXPECT_EQ(Decode("S32U6T", "`(_fn\"Oj/>").substr(0, 1), "@");  // only ">": no status text
  EXPECT_EQ(status, "");
  EXPECT_EQ(Decode("S32U6T", "`(_fn\"Oj/>Going home").substr(0, 1), "@");
  EXPECT_EQ(status, ">TH-D7:>Going home");
}

TEST_F(MicE, ReceivedPacketIsStoredWithItsStatusText) {
  Hear("N0CALL-7>S32U6T,WIDE*:`(_fn\"Oj/Enroute home");
  const std::string row = RowOf("N0CALL-7");
  EXPECT_EQ(Cols(row, 10, 45), " /211405z3325.64N/01207.74Wj251/020/Mic-E/M3/");
  EXPECT_EQ(Cols(row, 55, 10), "Returning.");
  const int k = FindStatusLine(text::Pad("N0CALL-7", 9));
  ASSERT_GE(k, 0);
  EXPECT_EQ(G.dec.StatusLines[size_t(k)].Mid(18, 20), ">Mic-E: Enroute home");
}

TEST_F(MicE, AllDigitDestinationRaisesTheAlarm) {
  Hear("N0CALL>333333:`(_fn\"Oj/");
  const int i = FindStation(text::Pad("N0CALL", 9));
  ASSERT_GE(i, 1);
  EXPECT_EQ(G.dec.AlarmStation, i);
  const std::string row = RowOf("N0CALL");
  EXPECT_EQ(Cols(row, 10, 1), "A");
  EXPECT_EQ(Cols(row, 45, 20), "/Mic-E/M7/EMERGENCY!");
}

// A destination shorter than six characters carries no latitude: the report gets no position and no
// alarm (all-digit characters follow, which would read as an emergency), and its text is kept.
TEST_F(MicE, ShortDestinationGivesNoPositionAndNoAlarm) {
  const char* dests[] = {"", "3", "33", "333", "3333", "33333"};
  for (const char* dest : dests) {
    ResetStation();
    G.dec.StationLine[0] = "N0MY      @211400z0000.00N/00000.00W/";
    for (const char* path : {":", ",333333:", "-3,WIDE:"}) {
      station_.vb().Advance(31);
      const std::string line = std::string("N0CALL>") + dest + path + "`333333333/Going home";
      Hear(line);
      const int i = FindStation(text::Pad("N0CALL", 9));
      if (i < 0) continue;  // the header was refused outright: nothing decoded
      const std::string row = RowOf("N0CALL");
      EXPECT_NE(G.dec.AlarmStation, i) << line;
      EXPECT_EQ(Cols(row, 10, 1), " ") << line;
      EXPECT_EQ(row.find("EMERGENCY"), std::string::npos) << line;
      EXPECT_EQ(row.find("Mic-E/"), std::string::npos) << line;
      const RowPosition pos = RowLatLon(row);
      EXPECT_EQ(pos.lat, 0.0f) << line << " | " << row;
      EXPECT_EQ(pos.lon, 0.0f) << line << " | " << row;
      const int k = FindStatusLine(text::Pad("N0CALL", 9));
      ASSERT_GE(k, 0) << line;
      EXPECT_NE(G.dec.StatusLines[size_t(k)].Str().find("Going home"), std::string::npos) << line;
    }
  }
}

TEST_F(MicE, TelemetryGoesToTheTrafficListOnce) {
  Hear("N0CALL>S32U6T:`(_fn\"Oj\x1d!\"#$%");
  EXPECT_EQ(G.dec.ChronoList[size_t(G.dec.ChronoCount)].Mid(18, 25), "T#MIC,033,034,035,036,037");
  const int count = G.dec.ChronoCount;
  HearAfter(11, "N0CALL>S32U6T:`(_fn\"Oj\x1d!\"#$%");  // the same values again
  EXPECT_EQ(G.dec.ChronoCount, count);
}

TEST_F(MicE, HostilePayloadsOfAnyByte) {
  std::mt19937 rng(5);
  const char kinds[] = {'`', '\'', 28, 29};
  for (int n = 0; n < 4000; ++n) {
    std::string dest;
    for (int i = 0; i < 6; ++i) dest += char(33 + rng() % 94);
    for (char& ch : dest)
      if (ch == ':' || ch == ',' || ch == '>' || ch == '*' || ch == '-') ch = 'Z';
    std::string payload(1, kinds[rng() % 4]);
    const size_t len = 8 + rng() % 23;
    while (payload.size() < len) payload += char(1 + rng() % 255);
    station_.vb().Advance(11);
    Hear("N0CALL>" + dest + ":" + payload);
    ASSERT_GE(G.dec.StationTop, 1);
    ASSERT_LE(G.dec.StationTop, MaxStationTop);
  }
}

}  // namespace
}  // namespace kelm::testing
