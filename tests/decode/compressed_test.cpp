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
  DecodeCompressed(body.empty() ? ' ' : body[0], line, 12 + 7);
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
      {"a5L!!<<!!>  !x", "4930.00N007200.00W>x"},                  // overlay "a" is digit 0
      {"j5L!!<<!!>  !x", "4930.00N907200.00W>x"},
      {"\\5L!!<<!!-}!!x", "4930.00N\\07200.00W-Rng0002/x"},         // range 2 x 1.08^0
      {"/5L!!<<!!>{!!x", "4930.00N/07200.00W>/x"},                  // c = 90: separator only
      {"/5L!!<<!!>7P3x", "4930.00N/07200.00W>/A=000111/x"},         // GGA source: altitude 1.0023^2049
      {"/5L!!<<!!>  mx", "4930.00N/07200.00W>/KPC3/Good GLL fix"},  // origin 4, GLL, T > 63
      {"/5L!!<<!!>  =x", "4930.00N/07200.00W>/KPC3/Last RMC fix"},  // origin 4, RMC
      {"/5L!!<<!!>  ;x", "4930.00N/07200.00W>x"},                   // origin 2 keeps the comment
      {"/!!!!!!!!>  !", "9000.00N/18000.00W>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Rewritten(c.body), c.want) << c.body;
}

TEST(DecodeCompressed, LatitudeUsesThreeDigits) {
  const std::string a = Rewritten("/5L!!<<!!>  !");
  const std::string b = Rewritten("/5L!{<<!{>  !");  // the fourth digits differ
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.substr(0, 8), "4930.00N");
}

class CompressedReceive : public DecodeTest {};

TEST_F(CompressedReceive, StoredAsPlainPosition) {
  EXPECT_EQ(Hear("N0CALL>KELM,WIDE*:!/5L!!<<!!>7P[Hello"), "Pos:");
  const std::string row = RowOf("N0CALL");
  EXPECT_EQ(Cols(row, 11, 27), "!211405z4930.00N/07200.00W>");
  EXPECT_EQ(Cols(row, 38, 13), "088/036/Hello");
  // A time-stamped compressed report keeps its own stamp.
  EXPECT_EQ(HearAfter(20, "N0CALL>KELM:@092345z/5L!!<<!!-}!!Club"), "Pos:");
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
