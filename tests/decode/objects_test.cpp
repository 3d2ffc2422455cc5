// Objects and items received: the object's own entry with its kind, time stamp and owner tag, kills,
// the item conversion, the old form, and names of any length.
#include "decode/objects.h"

#include <gtest/gtest.h>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"

namespace kelm::testing {
namespace {

class Objects : public DecodeTest {};

TEST(OwnerTag, LastFourCharactersOfTheSender) {
  EXPECT_EQ(OwnerTag("N0CALL-9 "), "<LL-9>");
  EXPECT_EQ(OwnerTag("KB1ABC   "), "<1ABC>");
  EXPECT_EQ(OwnerTag("AB1      "), "<AB1>");
}

TEST_F(Objects, LiveObjectGetsItsOwnEntry) {
  Hear("N0CALL-9>KELM,WIDE*:;LEADER   *092345z4903.50N/07201.75W>Trip");
  const std::string row = RowOf("LEADER");
  ASSERT_FALSE(row.empty());
  EXPECT_EQ(Cols(row, 1, 46), "LEADER    *092345z4903.50N/07201.75W>Trip     ");
  EXPECT_EQ(Cols(row, 75, 6), "<LL-9>");
  EXPECT_FALSE(RowOf("N0CALL-9").empty());  // the sender is heard too
  EXPECT_EQ(Cols(RowOf("N0CALL-9"), 19, 18), std::string(NoPosition));
}

TEST_F(Objects, KillKeepsTheEntry) {
  Hear("N0CALL-9>KELM:;LEADER   *092345z4903.50N/07201.75W>Trip");
  const int entry = FindStation(text::Pad("LEADER", 9));
  HearAfter(1, "N0CALL-9>KELM:;LEADER   _092346z4903.50N/07201.75W>Trip");
  EXPECT_EQ(FindStation(text::Pad("LEADER", 9)), entry);
  EXPECT_EQ(Cols(RowOf("LEADER"), 11, 8), "-092346z");
  // A kill of an object never heard creates its entry, marked killed.
  HearAfter(1, "N0CALL-9>KELM:;GONE     _092346z4903.50N/07201.75W>x");
  EXPECT_EQ(Cols(RowOf("GONE"), 11, 1), "-");
}

TEST_F(Objects, ItemIsALiveObjectStampedOnReception) {
  Hear("N0CALL>KELM:)AID#2!4903.50N/07201.75WA");
  const std::string row = RowOf("AID#2");
  EXPECT_EQ(Cols(row, 1, 37), "AID#2     *211405z4903.50N/07201.75WA");
  EXPECT_EQ(Cols(row, 75, 6), "<CALL>");
}

TEST_F(Objects, OldFormNeedsAHemisphereAtCharacter25) {
  Hear("N0CALL>KELM:LEADER   *092345z4903.50N/07201.75W>Old form");
  EXPECT_EQ(Cols(RowOf("LEADER"), 11, 27), "*092345z4903.50N/07201.75W>");
  // Character 25 neither "N" nor "S": an ordinary report of its sender.
  HearAfter(1, "N1CALL>KELM:NOTANOBJ *092345z4903.50X/07201.75W>x");
  EXPECT_TRUE(RowOf("NOTANOBJ").empty());
  EXPECT_FALSE(RowOf("N1CALL").empty());
}

TEST_F(Objects, ObjectCannotTakeTheOwnRow) {
  const std::string own = G.dec.StationLine[0].Str();
  Hear("N0CALL>KELM:;N0MY     *092345z4903.50N/07201.75W>x");
  EXPECT_EQ(G.dec.StationLine[0].Str(), own);
}

TEST_F(Objects, NamesOfAnyLength) {
  for (int n = 0; n <= 20; ++n) {
    const std::string name(size_t(n), char('A' + n));
    for (const std::string& payload :
         {";" + name + "*092345z4903.50N/07201.75W>x", ")" + name + "!4903.50N/07201.75W>x", ";" + name + "_",
          ")" + name, name + "*092345z4903.50N/07201.75W>x"}) {
      station_.vb().Advance(1);
      Hear("N0CALL>KELM:" + payload);
      ASSERT_GE(G.dec.StationTop, 1);
      ASSERT_LE(G.dec.StationTop, MaxStationTop);
    }
  }
  // A name of exactly 9 characters is kept whole.
  EXPECT_EQ(Cols(RowOf("JJJJJJJJJ"), 11, 1), "*");
}

}  // namespace
}  // namespace kelm::testing
