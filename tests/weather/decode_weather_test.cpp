// Weather lines through `kelm --decode`: raw station records and positionless reports are filed
// under the weather symbol with their weather text, and no position is made up for them.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace kelm {
namespace {

std::string BinaryDir() {
  const char* env = std::getenv("KELM_BINARY_DIR");
  return env ? env : KELM_BINARY_DIR;
}

// The JSON lines `kelm --decode` prints for `input`.
std::vector<std::string> DecodeLines(const std::string& input) {
  char inName[] = "/tmp/kelm-wx-decode-XXXXXX";
  close(mkstemp(inName));
  std::ofstream(inName, std::ios::binary) << input;
  const std::string cmd = BinaryDir() + "/kelm --decode --time 2027-01-21T14:05:00Z " + inName;
  std::vector<std::string> lines;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  EXPECT_EQ(pclose(p), 0);
  unlink(inName);
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at));
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return lines;
}

TEST(DecodeWeather, RawAndPositionlessLines) {
  const auto lines = DecodeLines(
      "N0WX>KELM,WIDE:!!00C0009C02C60123279402BC01F4000000100020\n"
      "N1WX>KELM:!!00C0009C02C60123279402BC01F40000001000\n"
      "N2WX>KELM:_01211400c220s004g012t071r000p000P000h50b10132\n"
      "N3WX>KELM:!4903.50N/07201.75W_\n"
      "N3WX>KELM:_01211400c220s004g012t-05r010p020P030h50b10132\n");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[0].find("\"tag\":\"WX:\""), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("0000.00N/00000.00W_219/...g012t071#0291p......h50b10132dU2kr\""), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[0].find("\"lat\":null"), std::string::npos) << lines[0];
  // 41 characters are no record, and no position either.
  EXPECT_EQ(lines[1].find("\"tag\":\"WX:\""), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].find("\"tag\":\"Pos:\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"lat\":null"), std::string::npos) << lines[1];
  // Positionless: the report's time and weather, the position as it was.
  EXPECT_NE(lines[2].find("\"tag\":\"WX:\""), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find("211400z0000.00N/00000.00W_220/004g012t071r000p000P000h50b10132\""), std::string::npos)
      << lines[2];
  EXPECT_NE(lines[2].find("\"lat\":null"), std::string::npos) << lines[2];
  EXPECT_NE(lines[4].find("211400z4903.50N/07201.75W_220/004g012t-05r010p020P030h50b10132\""), std::string::npos)
      << lines[4];
}

}  // namespace
}  // namespace kelm
