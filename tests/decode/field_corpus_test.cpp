// The batch decoder (`kelm --decode`) over a generated corpus of every kind of line: each record
// must show, field by field, what the generator put into its line (positions, altitudes, ranges,
// power-height-gain, weather, objects and items, messages with their numbers and reply forms,
// telemetry values, status texts), and no hostile line may give a position. One decoder run
// serves every test; each test checks the lines of one kind.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "decode/field_corpus.h"
#include "decode/json_fields.h"

namespace kelm::testing {
namespace {

constexpr int Lines = 21000;

std::string BinaryDir() {
  const char* env = std::getenv("KELM_BINARY_DIR");
  return env ? env : KELM_BINARY_DIR;
}

struct CorpusRun {
  std::vector<FieldLine> corpus;
  std::vector<std::string> records;
  int status = -1;
};

// The corpus and its records, made once.
const CorpusRun& Decoded() {
  static const CorpusRun run = [] {
    CorpusRun r;
    r.corpus = FieldCorpus(20270121).Make(Lines);
    char inName[] = "/tmp/kelm-field-corpus-XXXXXX";
    close(mkstemp(inName));
    {
      std::ofstream in(inName, std::ios::binary);
      for (const auto& f : r.corpus) in << f.line << '\n';
    }
    // (PrinterLogMask 2 keeps room on the message page, as the generator expects.)
    const std::string cmd = BinaryDir() + "/kelm --decode --set MyCall=" + FieldCorpus::OwnCall +
                            " --set PrinterLogMask=2" +
                            " --time 2027-01-21T14:05:00Z --step 11 " + inName;
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[65536];
    if (p) {
      for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
      r.status = pclose(p);
    }
    unlink(inName);
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      r.records.push_back(out.substr(at, end - at));
    return r;
  }();
  return run;
}

// What is wrong with record `record` for line `f` ("" when nothing is); `withExtras` false leaves
// the optional fields unchecked.
std::string Wrong(const FieldLine& f, const std::string& record, bool withExtras = true) {
  std::string why;
  const std::string tag = Field(record, "tag");
  if (!f.tag.empty() && (f.tag == "DUPE[" ? tag.rfind("DUPE[", 0) != 0 : tag != f.tag))
    why += " tag " + tag + " for " + f.tag + ";";
  if (f.kind != LineKind::Hostile && !f.call.empty() && Field(record, "call") != f.call)
    why += " call;";
  const std::string lat = Field(record, "lat"), lon = Field(record, "lon");
  if (f.kind == LineKind::Hostile) {
    if (lat != "null" || lon != "null") why += " a position;";
  } else if (f.position) {
    if (lat == "null" || lon == "null" || std::fabs(std::atof(lat.c_str()) - f.lat) > f.tolerance ||
        std::fabs(std::atof(lon.c_str()) - f.lon) > f.tolerance)
      why += " position (wanted " + std::to_string(f.lat) + " " + std::to_string(f.lon) + ");";
    if (Field(record, "symbol") != f.symbol) why += " symbol (wanted " + f.symbol + ");";
  }
  if (withExtras && f.kind != LineKind::Hostile && Extras(record) != f.extras)
    why += " fields (wanted " + f.extras + ");";
  if (!f.status.empty() && Field(record, "status") != f.status) why += " status;";
  return why;
}

// Checks every line of `kind` (with `withExtras`, their optional fields too); returns how many
// there were.
int CheckKind(LineKind kind, bool withExtras = true) {
  const CorpusRun& r = Decoded();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.records.size(), r.corpus.size());
  int count = 0, wrong = 0;
  for (size_t i = 0; i < r.corpus.size() && i < r.records.size(); ++i) {
    const FieldLine& f = r.corpus[i];
    if (f.kind != kind) continue;
    ++count;
    const std::string why = Wrong(f, r.records[i], withExtras);
    if (!why.empty() && ++wrong <= 8) ADD_FAILURE() << f.line << "\n " << why << "\n  got " << r.records[i];
  }
  EXPECT_EQ(wrong, 0) << "of " << count << " lines";
  return count;
}

TEST(FieldCorpus, HoldsEveryKindAndOneHostileLineInTwenty) {
  const CorpusRun& r = Decoded();
  ASSERT_GE(r.corpus.size(), 20000u);
  std::map<LineKind, int> kinds;
  int repeats = 0, replies = 0, altitudes = 0, ranges = 0;
  for (const auto& f : r.corpus) {
    ++kinds[f.kind];
    repeats += f.tag == "DUPE[";
    replies += f.kind == LineKind::Message && f.line.find('}') != std::string::npos;
    altitudes += f.extras.find("\"altitude\"") != std::string::npos;
    ranges += f.extras.find("\"range\"") != std::string::npos;
  }
  for (LineKind k : {LineKind::Plain, LineKind::Compressed, LineKind::MicE, LineKind::Weather, LineKind::Positionless,
                     LineKind::Object, LineKind::Message, LineKind::Telemetry, LineKind::Status})
    EXPECT_GE(kinds[k], 300) << int(k);
  EXPECT_GE(kinds[LineKind::Hostile] * 20, int(r.corpus.size()) - 20);
  EXPECT_GE(repeats, 50);
  EXPECT_GE(replies, 300);
  EXPECT_GE(altitudes, 2000);
  EXPECT_GE(ranges, 1000);
}

TEST(FieldCorpus, PlainPositionsWithAltitudeRangeAndPowerHeightGain) {
  CheckKind(LineKind::Plain);
}

TEST(FieldCorpus, CompressedPositionsWithTheirAltitudeAndRange) {
  CheckKind(LineKind::Compressed);
}

TEST(FieldCorpus, MicEPositions) {
  CheckKind(LineKind::MicE, false);
}

TEST(FieldCorpus, MicEAltitudes) {
  CheckKind(LineKind::MicE);
}

TEST(FieldCorpus, WeatherWithAndWithoutAPosition) {
  CheckKind(LineKind::Weather);
  CheckKind(LineKind::Positionless);
}

TEST(FieldCorpus, ObjectsAndItemsLiveAndKilled) {
  CheckKind(LineKind::Object);
}

// Addressee, text, number and the number acknowledged or rejected of every message, and "DUPE["
// exactly for the same sender's same text and number within the repeat window.
TEST(FieldCorpus, MessagesTheirNumbersReplyFormsAndRepeats) {
  CheckKind(LineKind::Message);
}

TEST(FieldCorpus, TelemetryValuesReadAtTheirCommas) {
  CheckKind(LineKind::Telemetry);
}

TEST(FieldCorpus, StatusTexts) {
  CheckKind(LineKind::Status);
}

TEST(FieldCorpus, HostileLinesGiveNoPosition) {
  CheckKind(LineKind::Hostile);
}

}  // namespace
}  // namespace kelm::testing
