// The speaker: sample counts of tones in PC ticks, the WAV file's header after every tone, reopening
// a file, leaving foreign files alone, and the player pipe (a stand-in player, a dying one, none).
#include "platform/speaker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/posix.h"

using namespace kelm::platform;
namespace fs = std::filesystem;

namespace {

class SpeakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "kelm-speaker-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  fs::path dir_;
};

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + size_t(i)]);
  return v;
}
uint16_t U16(const std::string& s, size_t at) {
  return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}
int16_t Sample(const std::string& wav, long i) {
  return int16_t(U16(wav, size_t(44 + 2 * i)));
}

// Checks a whole WAV file: the speaker's format, and sizes that match `samples`.
void ExpectWav(const std::string& wav, long samples) {
  ASSERT_EQ(wav.size(), size_t(44 + 2 * samples));
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(U32(wav, 4), uint32_t(36 + 2 * samples));
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(U32(wav, 16), 16u);     // fmt chunk size
  EXPECT_EQ(U16(wav, 20), 1u);      // PCM
  EXPECT_EQ(U16(wav, 22), 1u);      // mono
  EXPECT_EQ(U32(wav, 24), 8000u);   // samples per second
  EXPECT_EQ(U32(wav, 28), 16000u);  // bytes per second
  EXPECT_EQ(U16(wav, 32), 2u);      // block align
  EXPECT_EQ(U16(wav, 34), 16u);     // bits per sample
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(U32(wav, 40), uint32_t(2 * samples));
}

TEST(Speaker, SampleCountsOfTicks) {
  EXPECT_EQ(SamplesForTicks(18.2), 8000);  // one second
  EXPECT_EQ(SamplesForTicks(1), 440);      // 8000 / 18.2 = 439.56
  EXPECT_EQ(SamplesForTicks(2), 879);
  EXPECT_EQ(SamplesForTicks(0), 0);
  EXPECT_EQ(SamplesForTicks(-3), 0);
  EXPECT_EQ(SamplesForTicks(std::nan("")), 0);
  EXPECT_EQ(SamplesForTicks(1e12), SamplesForTicks(MaxToneTicks));
}

TEST(Speaker, ToneSamplesAreAToneOrSilence) {
  const auto tone = ToneSamples(1000, 8000);
  int crossings = 0, peak = 0;
  for (size_t i = 1; i < tone.size(); ++i) {
    if ((tone[i - 1] < 0) != (tone[i] < 0)) ++crossings;
    peak = std::max(peak, std::abs(int(tone[i])));
  }
  EXPECT_NEAR(crossings, 2000, 4);  // two per cycle
  EXPECT_GT(peak, 4000);
  for (double f : {0.0, 10.0, 4000.0, 32767.0, -5.0}) {
    const auto s = ToneSamples(f, 100);
    EXPECT_EQ(s.size(), 100u);
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; })) << f;
  }
  // A tone made in pieces is the same wave as one made whole.
  const auto whole = ToneSamples(700, 30), tail = ToneSamples(700, 20, 10);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.begin() + 10));
}

TEST_F(SpeakerTest, WavFileIsValidAfterEveryTone) {
  const std::string path = Path("tones.wav");
  WavWriter w(path);
  ASSERT_TRUE(w.Ok());
  ExpectWav(Slurp(path), 0);
  w.Play(800, 1);
  ExpectWav(Slurp(path), 440);
  w.Play(0, 2);  // a pause is silence in the file
  const std::string wav = Slurp(path);
  ExpectWav(wav, 440 + 879);
  EXPECT_EQ(w.Samples(), 1319);
  int peak = 0;
  for (long i = 0; i < 440; ++i) peak = std::max(peak, std::abs(int(Sample(wav, i))));
  EXPECT_GT(peak, 4000);
  for (long i = 440; i < 1319; ++i) ASSERT_EQ(Sample(wav, i), 0) << i;
}

TEST_F(SpeakerTest, WavFileIsContinuedAndForeignFilesLeftAlone) {
  const std::string path = Path("tones.wav");
  WavWriter(path).Play(1000, 1);
  {
    WavWriter again(path);
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(again.Samples(), 440);
    again.Play(1000, 1);
  }
  ExpectWav(Slurp(path), 880);

  const std::string text = Path("notes.txt");
  std::ofstream(text) << "not a sound file\r\n";
  WavWriter foreign(text);
  EXPECT_FALSE(foreign.Ok());
  foreign.Play(1000, 5);
  EXPECT_EQ(Slurp(text), "not a sound file\r\n");
  EXPECT_FALSE(WavWriter(Path("no/such/dir/x.wav")).Ok());
}

TEST_F(SpeakerTest, MakeSpeakerFallsBackToTheWavFileThenSilence) {
  EXPECT_EQ(MakeSpeaker({false, ""}), nullptr);
  auto wav = MakeSpeaker({false, Path("out.wav")});
  ASSERT_NE(wav, nullptr);
  EXPECT_FALSE(wav->RealTime());
  wav->Play(600, 1);
  ExpectWav(Slurp(Path("out.wav")), 440);
  EXPECT_EQ(MakeSpeaker({false, Path("missing/out.wav")}), nullptr);
}

TEST_F(SpeakerTest, PlayerGetsRawSamplesInRealTime) {
  const std::string out = Path("played.raw");
  {
    PlayerSink p({"/bin/sh", "-c", "cat > '" + out + "'"});
    EXPECT_TRUE(p.RealTime());
    const double start = SteadyNow();
    p.Play(1000, 1.82);  // 0.1 s
    EXPECT_GE(SteadyNow() - start, 0.095);
    p.Play(0, 1.82);
  }  // closing the pipe ends the player
  const std::string raw = Slurp(out);
  ASSERT_EQ(raw.size(), 2u * 1600);
  const auto want = ToneSamples(1000, 800);
  for (size_t i = 0; i < 800; ++i) ASSERT_EQ(int16_t(U16(raw, 2 * i)), want[i]) << i;
  for (size_t i = 800; i < 1600; ++i) ASSERT_EQ(U16(raw, 2 * i), 0) << i;
}

TEST_F(SpeakerTest, ADeadOrMissingPlayerMeansSilence) {
  PlayerSink dying({"/bin/sh", "-c", "exit 0"});
  dying.Play(1000, 0.5);
  SleepSeconds(0.2);  // the player is gone by now
  for (int i = 0; i < 5 && !dying.Broken(); ++i) dying.Play(1000, 0.5);
  EXPECT_TRUE(dying.Broken());
  EXPECT_FALSE(dying.RealTime());
  const double start = SteadyNow();
  dying.Play(1000, 18.2);  // silent now, and takes no time
  EXPECT_LT(SteadyNow() - start, 0.5);

  PlayerSink missing({"/nonexistent/player"});
  missing.Play(1000, 1);
  EXPECT_TRUE(missing.Broken());
}

}  // namespace
