// The text helpers: columns before 1 and past the end, empty and over-long texts, and numbers
// written the system's way.
#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>

using namespace kelm::text;

namespace {

// Column and length are signed on purpose, so a case can start before column 1 or ask for a
// negative length.
struct MidCase {
  const char* s;
  int col, len;
  const char* want;
};

// Mid returns the part of columns col to col+len-1 that lies inside the text: column -5 with
// length 7 covers -5 to 1, which leaves just "A". The INT_MAX rows would overflow an end column
// added up in int.
TEST(TextHelpers, MidClipsToTheText) {
  const MidCase cases[] = {
      {"ABCDE", 2, 3, "BCD"}, {"ABCDE", 1, 99, "ABCDE"}, {"ABCDE", 5, 1, "E"},  {"ABCDE", 6, 1, ""},
      {"ABCDE", 0, 3, "AB"},  {"ABCDE", -5, 7, "A"},     {"ABCDE", -5, 2, ""},   {"ABCDE", 3, 0, ""},
      {"ABCDE", 3, -1, ""},   {"", 1, 1, ""},            {"ABCDE", INT_MAX, 5, ""}, {"ABCDE", 2, INT_MAX, "BCDE"},
  };
  for (const auto& c : cases) EXPECT_EQ(Mid(c.s, c.col, c.len), c.want) << c.s << " " << c.col << " " << c.len;
  EXPECT_EQ(Mid("ABCDE", 3), "CDE");
}

TEST(TextHelpers, LeftRightInStr) {
  EXPECT_EQ(Left("ABC", 2), "AB");
  EXPECT_EQ(Left("ABC", 9), "ABC");
  EXPECT_EQ(Left("ABC", -1), "");
  EXPECT_EQ(Right("ABC", 2), "BC");
  EXPECT_EQ(Right("ABC", 9), "ABC");
  EXPECT_EQ(Right("ABC", 0), "");
  EXPECT_EQ(InStr("N0CALL>KELM", ">"), 7);
  EXPECT_EQ(InStr(8, "A>B>C", ">"), 0);
  EXPECT_EQ(InStr(3, "A>B>C", ">"), 4);
  EXPECT_EQ(InStr(-3, "A>B", ">"), 2);
  EXPECT_EQ(RTrimView("ab  "), "ab");
  EXPECT_EQ(RTrimView("   "), "");
  // Blanks are dropped eight at a time, then one by one: runs on either side of a word's edge.
  for (size_t text = 0; text <= 12; ++text)
    for (size_t blanks = 0; blanks <= 20; ++blanks) {
      const std::string kept = std::string(text, 'x') + (text > 2 ? " y" : "");
      EXPECT_EQ(RTrimView(kept + std::string(blanks, ' ')), kept) << text << " " << blanks;
    }
  // Only a blank is dropped: not a byte one bit away from it, nor a NUL.
  EXPECT_EQ(RTrimView("abcdefg\xa0         "), "abcdefg\xa0");
  EXPECT_EQ(RTrimView(std::string("abcdefgh\0          ", 19)), std::string("abcdefgh\0", 9));
  EXPECT_EQ(RTrimView("abcdefg!        "), "abcdefg!");
  EXPECT_EQ(InStr("ABC", ""), 0);
  EXPECT_EQ(InStr("", "A"), 0);
  EXPECT_EQ(CharAt("AB", 2), 'B');
  EXPECT_EQ(CharAt("AB", 3), 0);
  EXPECT_EQ(CharAt("\xff", 1), 255);
}

TEST(TextHelpers, SetMidNeverGrows) {
  std::string s = "ABCDE";
  SetMid(s, 4, "xyz");
  EXPECT_EQ(s, "ABCxy");
  // The '1' falls on column 0 and is lost, so the '2' lands on column 1.
  SetMid(s, 0, "12");
  EXPECT_EQ(s, "2BCxy");
  SetMid(s, 9, "Q");
  EXPECT_EQ(s, "2BCxy");
  std::string empty;
  SetMid(empty, 1, "abc");
  EXPECT_EQ(empty, "");
}

// Blanks inside a number are skipped, D works as an exponent letter like E, an exponent without
// digits is ignored, and a value too large for a double gives 0, not infinity.
TEST(TextHelpers, ValReadsTheLeadingNumber) {
  const std::pair<const char*, double> cases[] = {
      {"42", 42},       {"  -3.5xyz", -3.5}, {"1 2", 12},  {"", 0},          {"abc", 0},
      {".25", 0.25},    {"-.5", -0.5},       {"1E3", 1000}, {"2D2", 200},    {"1E", 1},
      {"+7", 7},        {"4903.50N", 4903.5}, {"-", 0},     {"1e999", 0},    {"00012", 12},
  };
  for (const auto& [s, want] : cases) EXPECT_DOUBLE_EQ(Val(s), want) << s;
}

// A number that is not negative gets a blank in place of the sign. Seven significant digits are
// kept, so the eight of 12345678 force the exponent form, and 100.1f loses the stray digits it
// gains when widened to double.
TEST(TextHelpers, NumbersWrittenTheSystemsWay) {
  const std::pair<double, const char*> cases[] = {
      {0, " 0"},        {5, " 5"},         {-5, "-5"},           {0.25, " .25"},     {-0.5, "-.5"},
      {1800, " 1800"},  {3.5, " 3.5"},     {1.0 / 3, " .3333333"}, {-12.75, "-12.75"}, {1234567, " 1234567"},
      {12345678, " 1.234568E+07"}, {0.001, " .001"}, {100.1f, " 100.1"},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(NumText(x), want) << x;
  EXPECT_EQ(NumPrint(7), " 7 ");
  EXPECT_EQ(NumPrint(-7), "-7 ");
  EXPECT_EQ(NumBare(30), "30");
}

TEST(TextHelpers, PaddingAndCase) {
  EXPECT_EQ(Pad("AB", 4), "AB  ");
  EXPECT_EQ(Pad("ABCDEF", 4), "ABCD");
  EXPECT_EQ(Pad("AB", 0), "");
  EXPECT_EQ(PadLeft("7", 3), "  7");
  EXPECT_EQ(PadLeft("12345", 3), "345");
  EXPECT_EQ(UCase("n0call-9"), "N0CALL-9");
  EXPECT_EQ(Trim("  a b  "), "a b");
  // Codes wrap at 256: 300 - 256 = 44.
  EXPECT_EQ(Chr(300), std::string(1, char(44)));
  EXPECT_EQ(Asc(""), 0);
}

TEST(FixedText, AssignmentPadsAndCuts) {
  FixedText<9> call("N0CALL");
  EXPECT_EQ(call.View(), "N0CALL   ");
  call = "ABCDEFGHIJKL";
  EXPECT_EQ(call.View(), "ABCDEFGHI");
  call.SetMid(8, "xyz");
  EXPECT_EQ(call.View(), "ABCDEFGxy");
  call.SetMid(-1, "123");
  EXPECT_EQ(call.View(), "3BCDEFGxy");
  // Text taken from the record itself is written column by column, front to back, as before the
  // copy at once.
  struct OwnText {
    int col, from, len;
    std::string_view after;
  };
  for (const OwnText& t : {OwnText{3, 1, 4, "ABABABGHI"}, OwnText{1, 3, 4, "CDEFEFGHI"},
                           OwnText{7, 1, 5, "ABCDEFABC"}, OwnText{0, 2, 3, "CDCDEFGHI"}}) {
    FixedText<9> own("ABCDEFGHI");
    own.SetMid(t.col, own.Mid(t.from, t.len));
    EXPECT_EQ(own.View(), t.after) << t.col << " " << t.from;
  }
  EXPECT_EQ(call.Mid(8, 5), "xy");
  EXPECT_EQ(call.Mid(10, 1), "");
  EXPECT_EQ(call.At(0), '\0');
  EXPECT_EQ(call.At(10), '\0');
  call = "AB";
  EXPECT_EQ(call.Trimmed(), "AB");
  EXPECT_FALSE(call.IsBlank());
  call = "";
  EXPECT_TRUE(call.IsBlank());
}

}  // namespace
