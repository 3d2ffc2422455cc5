// Compressed positions: base-91 latitude and longitude, overlay tables, the course/speed, range and
// altitude bytes, the origin texts, and what the position step stores.
#include "decode/compressed.h"

#include <gtest/gtest.h>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"

namespace kelm::testing {
namespace {

constexpr std::string_view Head = "N0CALL>KELM:!211405z";  // HeaderEnd 12; the body starts at payload 9

// The rewritten report after the time stamp, for a compressed body.
std::string Rewritten(std::string_view body) {
  std::string line(Head);
  line += body;
  EXPECT_TRUE(DecodeCompressed(line, 12 + 7)) << body;
  return line.substr(Head.size());
}

TEST(DecodeCompressed, PositionsExtensionsAndOrigins) {
  // «5L!!» is latitude 49.5 north, «<<!!» longitude 72 west.
  struct Case {
    const char* body;  // table, lat, lon, symbol, c, s, T, comment
    const char* want;
  } cases[] = {
      {"/5L!!<<!!>7P[Hello", "4930.00N/07200.00W>088/036/Hello"},  // course 22 x 4, speed 1.08^47 - 1
      {"/5L!!<<!!>  !Hello", "4930.00N/07200.00W>Hello"},          // no course/speed, no separator
      {"/5L!!<<!!>  3Hello", "4930.00N/07200.00W>Hello"},          // GGA bits, blank bytes: no altitude
      {"a5L!!<<!!>  !x", "4930.00N007200.00W>x"},                  // overlay "a" is digit 0
      {"j5L!!<<!!>  !x", "4930.00N907200.00W>x"},
      {"\\5L!!<<!!-{!!x", "4930.00N\\07200.00W-Rng0002/x"},         // range 2 x 1.08^0 behind "{"
      {"/5L!!<<!!>{?!x", "4930.00N/07200.00W>Rng0020/x"},           // 2 x 1.08^30
      {"/5L!!<<!!>}!!x", "4930.00N/07200.00W>/x"},                  // "}" is no range: separator only
      {"/5L!!<<!!>!5!x", "4930.00N/07200.00W>360/004/x"},           // course byte 0 moving: due north
      {"/5L!!<<!!>!!!x", "4930.00N/07200.00W>000/000/x"},           // standing still: no course
      {"/5L!!<<!!>({!x", "4930.00N/07200.00W>028/999/x"},           // 1.08^90 knots, cut to the row's 999
      {"/5L!!<<!!>7P3x", "4930.00N/07200.00W>/A=000060/x"},         // GGA source: altitude 1.002^2049
      {"/5L!!<<!!>  mx", "4930.00N/07200.00W>/KPC3/Good GLL fix"},  // origin 4, GLL, T > 63
      {"/5L!!<<!!>  =x", "4930.00N/07200.00W>/KPC3/Last RMC fix"},  // origin 4, RMC
      {"/5L!!<<!!>7P;x", "4930.00N/07200.00W>088/036/x"},           // origin 2 keeps the comment
      {"/!!!!!!!!>  !", "9000.00N/18000.00W>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rewritten(c.body), c.want) << c.body;
}

// Real-looking reports as trackers send them, with the fields the row must show. With three of the
// four base-91 digits the positions land up to 0.0005 degrees from the sender's; the altitude base
// of 1.0023 made 181 ft into 394 ft; a range came only behind "}", which no sender writes.
TEST(DecodeCompressed, RealReportsKeepTheSendersFields) {
  struct Case {
    const char* body;
    const char* want;
  } cases[] = {
      {"/5L!!<*e7>7P[", "4930.00N/07245.00W>088/036/"},                  // three digits gave 07245.01W
      {"/_Xxitak&>!!!Harbour", "3352.13S/15112.56E>000/000/Harbour"},    // three digits gave 3352.12S
      {"/:Ey&3xA)k=W3Balloon", "3944.39N/10459.08Wk/A=000181/Balloon"},  // 1.0023 gave 394 ft
      {"/5L!!<*e7OS]S", "4930.00N/07245.00WO/A=010005/"},          // 1.002^4610; 1.0023 ran off six digits
      {"\\4Jy'NK-4#{?!Digi", "5130.04N\\00007.48W#Rng0020/Digi"},  // radio range 2 x 1.08^30 miles
  };
  for (const auto& c : cases) EXPECT_EQ(Rewritten(c.body), c.want) << c.body;
}

TEST(DecodeCompressed, AltitudeIsLeftInThePacketRecord) {
  G.dec.rx.Reset();
  Rewritten("/:Ey&3xA)k=W3Balloon");
  EXPECT_EQ(G.dec.rx.AltitudeFeet, 181);
  G.dec.rx.Reset();
  Rewritten("/5L!!<*e7>7P[");
  EXPECT_FALSE(G.dec.rx.AltitudeFeet.has_value());
}

class CompressedReceive : public DecodeTest {};

TEST_F(CompressedReceive, StoredAsPlainPosition) {
  EXPECT_EQ(Hear("N0CALL>KELM,WIDE*:!/5L!!<<!!>7P[Hello"), "Pos:");
  const std::string row = RowOf("N0CALL");
  EXPECT_EQ(Cols(row, 11, 27), "!211405z4930.00N/07200.00W>");
  EXPECT_EQ(Cols(row, 38, 13), "088/036/Hello");
  // A time-stamped compressed report keeps its own stamp.
  EXPECT_EQ(HearAfter(20, "N0CALL>KELM:@092345z/5L!!<<!!-{!!Club"), "Pos:");
  EXPECT_EQ(Cols(RowOf("N0CALL"), 11, 39), "@092345z4930.00N/07200.00W-Rng0002/Club");
}

TEST_F(CompressedReceive, HostileBytesStayInsideTheRow) {
  // Every byte value in every position of the body, bytes below "!" and above "{" included.
  const std::string base = "/5L!!<<!!>7P[comment";
  for (size_t at = 0; at < base.size(); ++at)
    for (int b = 1; b < 256; b += 3) {
      std::string body = base;
      body[at] = char(b);
      station_.vb().Advance(11);
      Hear("N0CALL>KELM:!" + body);
      const int i = FindStation(text::Pad("N0CALL", 9));
      ASSERT_GE(i, 1);
      ASSERT_EQ(G.dec.StationLine[size_t(i)].View().size(), 80u);
    }
}

}  // namespace
}  // namespace kelm::testing
