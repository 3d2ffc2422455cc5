// AX.25 UI frames against byte vectors worked out by hand from the frame layout, their monitor
// lines, and malformed frames that must be dropped.
#include "serial/ax25.h"

#include <gtest/gtest.h>

#include <string>

using namespace kelm::serial;

namespace {

// "96 8A ..." -> bytes.
std::string Hex(std::string_view text) {
  std::string out;
  int nibbles = 0, value = 0;
  for (char c : text) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      continue;
    }
    value = value * 16 + v;
    if (++nibbles == 2) {
      out.push_back(char(value));
      nibbles = value = 0;
    }
  }
  return out;
}

// Address bytes used below, each a call shifted left by one and blank-padded, then its SSID byte
// (0x60 reserved bits, SSID << 1, 0x80 command/repeated bit, 0x01 last address).
constexpr const char* KELMT3 = "96 8A 98 9A A8 66";
constexpr const char* N0CALL = "9C 60 86 82 98 98";
constexpr const char* W1AW = "AE 62 82 AE 40 40";
constexpr const char* WIDE1 = "AE 92 88 8A 62 40";
constexpr const char* WIDE2 = "AE 92 88 8A 64 40";
constexpr const char* RELAY = "A4 8A 98 82 B2 40";

struct VectorCase {
  std::string line;   // monitor line
  std::string bytes;  // the frame
};

std::string Join(std::initializer_list<std::string> parts) {
  std::string s;
  for (const auto& p : parts) s += p + " ";
  return s;
}

std::vector<VectorCase> Vectors() {
  std::vector<VectorCase> v;
  // SSID 0 everywhere, no digipeaters: destination has the command bit (E0), source is last (61).
  v.push_back({"N0CALL>KELMT3:!", Hex(Join({KELMT3, "E0", N0CALL, "61", "03 F0 21"}))});
  // SSID 15 on source and destination: 60 | 1E = 7E.
  v.push_back({"N0CALL-15>KELMT3-15:hi", Hex(Join({KELMT3, "FE", N0CALL, "7F", "03 F0 68 69"}))});
  // A short call padded with blanks (40), SSID 9 (60 | 12 = 72).
  v.push_back({"W1AW-9>KELMT3:>", Hex(Join({KELMT3, "E0", W1AW, "73", "03 F0 3E"}))});
  // Two digipeaters, the first repeated (80 | 60 | 02 = E2), the second not and last (63).
  v.push_back({"N0CALL>KELMT3,WIDE1-1*,WIDE2-1:x",
               Hex(Join({KELMT3, "E0", N0CALL, "60", WIDE1, "E2", WIDE2, "63", "03 F0 78"}))});
  // Both repeated: the "*" stands after the last one only.
  v.push_back({"N0CALL>KELMT3,RELAY,WIDE2-1*:x",
               Hex(Join({KELMT3, "E0", N0CALL, "60", RELAY, "E0", WIDE2, "E3", "03 F0 78"}))});
  // FEND and FESC inside the information field are plain bytes at this layer.
  v.push_back({"N0CALL>KELMT3:\xC0\xDB", Hex(Join({KELMT3, "E0", N0CALL, "61", "03 F0 C0 DB"}))});
  // Eight digipeaters DIGI1..DIGI8 ("88 92 8E 92" then the digit shifted), the last with the end bit.
  std::string eight = Join({KELMT3, "E0", N0CALL, "60"});
  std::string line = "N0CALL>KELMT3";
  for (int i = 1; i <= 8; ++i) {
    char digit[4];
    std::snprintf(digit, sizeof digit, "%02X", ('0' + i) << 1);
    eight += Join({"88 92 8E 92", digit, "40", i == 8 ? "61" : "60"});
    line += ",DIGI" + std::to_string(i);
  }
  eight += "03 F0 41";
  v.push_back({line + ":A", Hex(eight)});
  return v;
}

TEST(Ax25Frames, MatchTheHandCheckedVectorsBothWays) {
  for (const auto& c : Vectors()) {
    SCOPED_TRACE(c.line);
    const auto parsed = ParseMonitorLine(c.line);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(EncodeUiFrame(*parsed), c.bytes);
    const auto decoded = DecodeUiFrame(c.bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, *parsed);
    EXPECT_EQ(MonitorLine(*decoded), c.line);
    // A monitor line decoded from a frame and encoded back gives the same frame.
    EXPECT_EQ(EncodeUiFrame(*ParseMonitorLine(MonitorLine(*decoded))), c.bytes);
  }
}

TEST(Ax25Frames, AcceptUiWithPollBitAndIgnoreCommandBits) {
  // Control 0x13 is UI with the poll bit; a response frame (command bits swapped) is still UI.
  const auto f = DecodeUiFrame(Hex(Join({KELMT3, "60", N0CALL, "E1", "13 F0 21"})));
  ASSERT_TRUE(f);
  EXPECT_EQ(MonitorLine(*f), "N0CALL>KELMT3:!");
}

TEST(Ax25Frames, MonitorLineMarksTheLastRepeatedDigipeater) {
  UiFrame f{{"KELMT3"}, {"N0CALL", 3}, {{"A"}, {"B", 1}, {"C"}}, "text"};
  EXPECT_EQ(MonitorLine(f), "N0CALL-3>KELMT3,A,B-1,C:text");
  f.digis[0].repeated = f.digis[1].repeated = true;
  EXPECT_EQ(MonitorLine(f), "N0CALL-3>KELMT3,A,B-1*,C:text");
  f.digis[0].repeated = false;  // out of order bits: the star still follows the last one set
  EXPECT_EQ(MonitorLine(f), "N0CALL-3>KELMT3,A,B-1*,C:text");
  // A CR or LF in the information field ends the line: a frame never prints as two lines.
  f.info = "ok\rN0CALL>KELMT3:forged";
  EXPECT_EQ(MonitorLine(f), "N0CALL-3>KELMT3,A,B-1*,C:ok");
  f.info = "ok\nmore";
  EXPECT_EQ(MonitorLine(f), "N0CALL-3>KELMT3,A,B-1*,C:ok");
}

TEST(Ax25Frames, MalformedFramesAreDropped) {
  const std::string good = Hex(Join({KELMT3, "E0", N0CALL, "61", "03 F0 21"}));
  std::string noEnd = good;
  noEnd[13] = char(0x60);  // source without the end bit: control and PID read as an address
  std::string elevenAddresses = Join({KELMT3, "E0", N0CALL, "60"});
  for (int i = 0; i < 9; ++i) elevenAddresses += Join({RELAY, i == 8 ? "61" : "60"});
  elevenAddresses += "03 F0 21";
  std::string longInfo = Hex(Join({KELMT3, "E0", N0CALL, "61", "03 F0"})) + std::string(257, 'x');
  std::string huge = Hex(Join({KELMT3, "E0", N0CALL, "61", "03 F0"})) + std::string(2000, 'x');
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"a single FEND", "\xC0"},
      {"only a destination", Hex(Join({KELMT3, "E1", "03 F0 21"}))},
      {"addresses without the end bit", noEnd},
      {"eleven addresses", Hex(elevenAddresses)},
      {"no control or PID", Hex(Join({KELMT3, "E0", N0CALL, "61"}))},
      {"I frame control", Hex(Join({KELMT3, "E0", N0CALL, "61", "00 F0 21"}))},
      {"SABM control", Hex(Join({KELMT3, "E0", N0CALL, "61", "3F"}))},
      {"other PID", Hex(Join({KELMT3, "E0", N0CALL, "61", "03 CF 21"}))},
      {"information field of 257 bytes", longInfo},
      {"2000 bytes", huge},
      {"a dash in a call", Hex(Join({KELMT3, "E0", "9C 5A 86 82 98 98", "61", "03 F0 21"}))},
      {"lower case in a call", Hex(Join({KELMT3, "E0", "DC 60 86 82 98 98", "61", "03 F0 21"}))},
      {"a blank inside a call", Hex(Join({KELMT3, "E0", "9C 40 86 82 98 98", "61", "03 F0 21"}))},
      {"an all-blank call", Hex(Join({"40 40 40 40 40 40", "E0", N0CALL, "61", "03 F0 21"}))},
      {"a call byte with its low bit set", Hex(Join({KELMT3, "E0", "9D 60 86 82 98 98", "61", "03 F0 21"}))},
      {"a truncated address", good.substr(0, 10)},
  };
  ASSERT_TRUE(DecodeUiFrame(good));
  for (const auto& c : cases) EXPECT_FALSE(DecodeUiFrame(c.bytes)) << c.what;
}

TEST(Ax25Frames, InvalidFramesAreNotEncoded) {
  EXPECT_EQ(EncodeUiFrame({{"KELMT3"}, {"N0CALL7"}, {}, "x"}), "");     // seven characters
  EXPECT_EQ(EncodeUiFrame({{"KELMT3"}, {"N0CALL", 16}, {}, "x"}), "");  // SSID 16
  EXPECT_EQ(EncodeUiFrame({{"KEL-T3"}, {"N0CALL"}, {}, "x"}), "");      // a dash
  EXPECT_EQ(EncodeUiFrame({{"KELMT3"}, {"N0CALL"}, std::vector<Ax25Address>(9, {"D"}), "x"}), "");
  EXPECT_EQ(EncodeUiFrame({{"KELMT3"}, {"N0CALL"}, {}, std::string(257, 'x')}), "");
  EXPECT_NE(EncodeUiFrame({{"KELMT3"}, {"N0CALL"}, {}, std::string(256, 'x')}), "");
}

TEST(Ax25Addresses, ParseAndPrint) {
  struct Case {
    const char* text;
    bool ok;
    const char* printed;
  };
  const Case cases[] = {
      {"N0CALL", true, "N0CALL"},
      {"n0call-9", true, "N0CALL-9"},
      {"WIDE2-2", true, "WIDE2-2"},
      {"A-15", true, "A-15"},
      {"A-0", true, "A"},
      {"A-16", false, ""},
      {"A-", false, ""},
      {"-1", false, ""},
      {"", false, ""},
      {"N0CALLX", false, ""},
      {"N0 CAL", false, ""},
      {"N0CALL-1-2", false, ""},
      {"N0CALL*", false, ""},
      {"AB-123", false, ""},
      {"AB-x", false, ""},
  };
  for (const auto& c : cases) {
    const auto a = ParseAddress(c.text);
    EXPECT_EQ(bool(a), c.ok) << c.text;
    if (a) {
      EXPECT_EQ(AddressText(*a), c.printed);
    }
  }
}

TEST(Ax25MonitorLines, ParseRejectsWhatNoFrameCouldCarry) {
  const char* bad[] = {
      "N0CALL KELMT3:x",                    // no ">"
      "N0CALL>KELMT3 x",                    // no ":"
      "N0CALL:x>KELMT3",                    // ":" before ">"
      ">KELMT3:x",                          // no source
      "N0CALL>:x",                          // no destination
      "N0CALL>KELMT3*:x",                   // star on the destination
      "N0CALL>KELMT3,,WIDE:x",              // empty digipeater
      "N0CALL>KELMT3,A,B,C,D,E,F,G,H,I:x",  // nine digipeaters
  };
  for (const char* line : bad) EXPECT_FALSE(ParseMonitorLine(line)) << line;
  // A star marks its digipeater and every one before it.
  const auto f = ParseMonitorLine("N0CALL>KELMT3,A,B*,C:x");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->digis[0].repeated && f->digis[1].repeated && !f->digis[2].repeated);
  // The information field may hold ":" and ">" itself.
  EXPECT_EQ(ParseMonitorLine("N0CALL>KELMT3::N0CALL   :hi{1")->info, ":N0CALL   :hi{1");
}

}  // namespace
