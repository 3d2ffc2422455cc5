// The batch decoder (`kelm --decode`) over a large generated corpus: every report must come out as
// a position, under its name, at the coordinates it was made from and with its symbol. A rule
// that reads fixed payload columns of the wrong report kind shows here as a lost or moved report.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "decode/json_fields.h"
#include "decode/report_corpus.h"

namespace kelm::testing {
namespace {

std::string BinaryDir() {
  const char* env = std::getenv("KELM_BINARY_DIR");
  return env ? env : KELM_BINARY_DIR;
}

TEST(ReportCorpus, EveryGeneratedPositionDecodesWhereItWasPut) {
  constexpr int Count = 20000;
  const auto corpus = ReportCorpus(20261224).Make(Count);
  char inName[] = "/tmp/kelm-corpus-XXXXXX";
  close(mkstemp(inName));
  {
    std::ofstream in(inName, std::ios::binary);
    for (const auto& r : corpus) in << r.line << '\n';
  }
  const std::string cmd =
      BinaryDir() + "/kelm --decode --time 2027-01-21T14:05:00Z --step 11 " + inName;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  unlink(inName);

  int n = 0, wrong = 0;
  size_t at = 0;
  for (size_t end; n < Count && (end = out.find('\n', at)) != std::string::npos; at = end + 1, ++n) {
    const std::string record = out.substr(at, end - at);
    const CorpusReport& r = corpus[size_t(n)];
    const std::string lat = Field(record, "lat"), lon = Field(record, "lon");
    const bool ok = Field(record, "tag") == "Pos:" && Field(record, "call") == r.call && lat != "null" &&
                    std::fabs(std::atof(lat.c_str()) - r.lat) <= r.tolerance &&
                    std::fabs(std::atof(lon.c_str()) - r.lon) <= r.tolerance &&
                    Field(record, "symbol") == r.symbol;
    if (!ok && ++wrong <= 10) ADD_FAILURE() << r.line << "\n  wanted " << r.lat << " " << r.lon << " "
                                          << r.symbol << "\n  got " << record;
  }
  EXPECT_EQ(n, Count);
  EXPECT_EQ(wrong, 0) << "of " << Count << " reports";
}

}  // namespace
}  // namespace kelm::testing
