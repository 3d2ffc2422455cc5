// Morse alerts: the element pattern and its timing in clock ticks, the status notice, the silent
// cases and the speed floor.
#include "ui/morse.h"

#include <gtest/gtest.h>

#include "decode/decode_state.h"
#include "harness/harness.h"

namespace kelm {
namespace {

using testing::Station;

// The tones played, as "T3" (tone of 3 units) and "s1" (silence of 1 unit), at 20 wpm (0.75 ticks).
std::string Pattern(const Station& st, double unit = 0.75) {
  // Turns the recorded tones into a compact string, so a case can compare a whole sending at once.
  // Silence is frequency 0, the sounded pitch is 800, and another frequency becomes "?", which
  // matches no expected pattern.
  std::string out;
  for (const auto& t : const_cast<Station&>(st).vb().tones) {
    if (!out.empty()) out += ' ';
    out += t.frequency == 0 ? 's' : (t.frequency == 800 ? 'T' : '?');
    // Adding 0.5 before the cut to int rounds to the nearest unit: 2.25 ticks / 0.75 + 0.5 = 3.5,
    // which gives 3. Counts are right only if `unit` fits the speed in use.
    out += std::to_string(int(t.ticks / unit + 0.5));
  }
  return out;
}

TEST(PlayMorse, LettersSoundTheirElementsWithTheUnitPauses) {
  // Each element is followed by s1, and the character closes with s3. A character without a code
  // leaves nothing, not even a gap. A blank is sent as three silent dashes plus the character gap:
  // 3 * (3 + 1) + 3 = 15 units between the two E's.
  const std::pair<const char*, const char*> cases[] = {
      {"A", "T1 s1 T3 s1 s3"},
      {"K", "T3 s1 T1 s1 T3 s1 s3"},
      {"a", "T1 s1 T3 s1 s3"},
      {"!", ""},
      {".", "T1 s1 T3 s1 T1 s1 T3 s1 T1 s1 T3 s1 s3"},
      {"E E", "T1 s1 s3 s3 s1 s3 s1 s3 s1 s3 T1 s1 s3"},
  };
  for (const auto& [text, want] : cases) {
    // A new station for each case starts with no tones, so the pattern holds this text alone.
    Station st;
    PlayMorse(text);
    EXPECT_EQ(Pattern(st), want) << text;
  }
}

TEST(PlayMorse, AtTwentyWordsPerMinuteTheUnitIsThreeQuartersOfATick) {
  {
    Station st;
    PlayMorse("A");
    const auto& t = st.vb().tones;
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].frequency, 800);
    EXPECT_DOUBLE_EQ(t[0].ticks, 0.75);
    EXPECT_EQ(t[1].frequency, 0);
    EXPECT_EQ(t[2].frequency, 800);
    EXPECT_DOUBLE_EQ(t[2].ticks, 2.25);
    EXPECT_DOUBLE_EQ(t[4].ticks, 2.25) << "the 3-unit gap after the character";
  }
  Station st;
  const double start = st.Epoch();
  PlayMorse("K");
  const auto& tones = st.vb().tones;
  ASSERT_EQ(tones.size(), 7u);
  EXPECT_DOUBLE_EQ(tones[0].ticks, 2.25);
  EXPECT_DOUBLE_EQ(tones[2].ticks, 0.75);
  double units = 0;
  for (const auto& t : tones) units += t.ticks / 0.75;
  // dash 3 + 1, dot 1 + 1, dash 3 + 1, then the 3-unit character gap: 13 units.
  EXPECT_NEAR(units, 13, 1e-9);
  // 13 units * 0.75 = 9.75 ticks, and at 18.2 ticks a second that is about 0.536 s on the
  // station's clock.
  EXPECT_NEAR(st.Epoch() - start, 13 * 0.75 / 18.2, 1e-5) << "returns when the sound has been played";
  EXPECT_EQ(st.Read(1, 61, 20), std::string(20, ' '));
}

TEST(PlayMorse, LongTextsShowTheNotice) {
  Station st;
  PlayMorse("QST");
  EXPECT_EQ(st.Read(1, 61, 20), std::string(20, ' '));
  // Three characters left the field blank; these eight bring up the notice, which is still there
  // when PlayMorse has returned.
  PlayMorse("HI HI HI");
  EXPECT_EQ(st.Read(1, 61, 19), "Paused - Sending CW");
}

TEST(PlayMorse, SilentWhenBeepsOffOrDozing) {
  for (int which = 0; which < 2; ++which) {
    Station st;
    // 3 is below the floor of 5, so a floor applied too early would show as a changed setting.
    G.set.CwSpeedWpm = 3;
    (which == 0 ? G.set.BeepsOff : G.scr.ScreenDozing) = true;
    PlayMorse("HI HI HI");
    EXPECT_TRUE(st.vb().tones.empty());
    EXPECT_EQ(G.set.CwSpeedWpm, 3) << "the speed floor applies only when something is sounded";
    EXPECT_EQ(st.Read(1, 61, 20), std::string(20, ' '));
  }
}

TEST(PlayMorse, SpeedBelowFiveIsRaisedAndStored) {
  Station st;
  G.set.CwSpeedWpm = 3;
  PlayMorse("E");
  EXPECT_EQ(G.set.CwSpeedWpm, 5);
  // The unit is 15 / wpm ticks: 0.75 at 20 wpm and 3.0 at 5. The unraised speed of 3 would give
  // 5.0.
  EXPECT_DOUBLE_EQ(st.vb().tones[0].ticks, 3.0);
}

TEST(CwMenu, TestSendsTheOwnCallWithoutTrailingBlanks) {
  Station st;
  G.set.MyCall = "N0OTHER";
  G.dec.StationLine[0] = "N0CALL    @211400z";  // the own call is taken from the own station row
  st.Type("T");
  CwMenu();
  std::string expect;
  {
    // The reference sending needs a station of its own, or its tones would be added to those the
    // menu is judged by. Blanks kept from the padded call would show as extra silences.
    Station ref;
    PlayMorse("test de N0CALL");
    expect = Pattern(ref);
  }
  EXPECT_EQ(Pattern(st), expect);
  st.Type("E");
  CwMenu();
  EXPECT_TRUE(G.set.CwReadOn);
  // The speed is read as a line ended by Enter, whereas T and E act on the single key.
  st.Type("S12\r");
  CwMenu();
  EXPECT_EQ(G.set.CwSpeedWpm, 12);
}

}  // namespace
}  // namespace kelm
