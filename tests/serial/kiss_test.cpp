// KISS framing: escapes both ways, a decoder fed every possible split of the stream, ports and
// commands, and the streams it must drop or resynchronise on.
#include "serial/kiss.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kelm::serial;
using namespace std::string_literals;

namespace {

std::vector<KissFrame> Decode(std::string_view bytes) {
  KissDecoder d;
  std::vector<KissFrame> out;
  d.Feed(bytes, out);
  return out;
}

TEST(KissFraming, EscapesFendAndFescAndNothingElse) {
  EXPECT_EQ(KissEscape("a\xC0"
                       "b\xDB"
                       "c\xDC\xDD"),
            "a\xDB\xDC"
            "b\xDB\xDD"
            "c\xDC\xDD");
  EXPECT_EQ(KissDataFrame(0, "\xC0\xDB"), "\xC0\x00\xDB\xDC\xDB\xDD\xC0"s);
  EXPECT_EQ(KissDataFrame(1, "x"), "\xC0\x10x\xC0");
  EXPECT_EQ(KissFrameBytes(0, KissCommand::TxDelay, "\x1E"), "\xC0\x01\x1E\xC0");
  // Port 12 data has the type byte C0, which is escaped like any other.
  EXPECT_EQ(KissDataFrame(12, "x"), "\xC0\xDB\xDCx\xC0");
}

TEST(KissFraming, DecoderGivesTheSameFramesForEverySplitOfTheStream) {
  const std::string payload = std::string("\x00\x01\xC0\xDB\xDC\xDD\xFF", 7) + "text";
  const std::string stream = "\xC0\xC0"s + KissDataFrame(0, payload) + KissDataFrame(1, "two") +
                             KissFrameBytes(0, KissCommand::Persist, "\x3F") + KissDataFrame(12, "p12");
  for (size_t cut1 = 0; cut1 <= stream.size(); ++cut1) {
    for (size_t cut2 = cut1; cut2 <= stream.size(); cut2 += 3) {
      KissDecoder d;
      std::vector<KissFrame> out;
      d.Feed(std::string_view(stream).substr(0, cut1), out);
      d.Feed(std::string_view(stream).substr(cut1, cut2 - cut1), out);
      d.Feed(std::string_view(stream).substr(cut2), out);
      ASSERT_EQ(out.size(), 4u) << cut1 << " " << cut2;
      EXPECT_EQ(out[0].port, 0);
      EXPECT_EQ(out[0].command, 0);
      EXPECT_EQ(out[0].data, payload);
      EXPECT_EQ(out[1].port, 1);
      EXPECT_EQ(out[1].data, "two");
      EXPECT_EQ(out[2].command, int(KissCommand::Persist));
      EXPECT_EQ(out[2].data, "\x3F");
      EXPECT_EQ(out[3].port, 12);
      EXPECT_EQ(out[3].data, "p12");
      EXPECT_EQ(d.framesDropped(), 0);
    }
  }
}

TEST(KissFraming, DecoderDropsBrokenFramesAndResynchronises) {
  KissDecoder d;
  std::vector<KissFrame> out;
  // Bytes before the first FEND belong to no frame.
  d.Feed("garbage\x00more"s, out);
  EXPECT_TRUE(out.empty());
  // A FESC followed by anything but TFEND or TFESC breaks its frame only.
  d.Feed(
      "\xC0\x00"
      "ab\xDB"
      "xcd\xC0"s,
      out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.framesDropped(), 1);
  // A FESC right before the FEND too.
  d.Feed(
      "\x00"
      "ab\xDB\xC0"s,
      out);
  EXPECT_EQ(d.framesDropped(), 2);
  // An over-long frame is dropped, and the next one still comes through.
  d.Feed("\x00"s + std::string(KissMaxFrame + 10, 'x') + "\xC0", out);
  EXPECT_EQ(d.framesDropped(), 3);
  d.Feed("\x00ok\xC0"s, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].data, "ok");
  // Empty frames (FEND FEND) are no frames at all; the longest frame kept still passes.
  out.clear();
  d.Feed("\xC0\xC0\xC0", out);
  EXPECT_TRUE(out.empty());
  d.Feed("\x00"s + std::string(KissMaxFrame - 1, 'y') + "\xC0", out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].data.size(), size_t(KissMaxFrame - 1));
}

TEST(KissFraming, ResetForgetsAPartialFrame) {
  KissDecoder d;
  std::vector<KissFrame> out;
  d.Feed("\xC0\x00half"s, out);
  d.Reset();
  d.Feed("rest\xC0\x00whole\xC0"s, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].data, "whole");
  EXPECT_EQ(Decode("\xC0\xFF\xC0")[0].command, 0x0F);  // the Return command: port 15, command 15
}

}  // namespace
