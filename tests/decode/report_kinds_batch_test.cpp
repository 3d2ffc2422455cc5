// The batch decoder on the report kinds that are rewritten before they are stored: compressed and
// Mic-E positions come out as plain positions, objects and items under their own names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "station/batch_decode_cli.h"

namespace kelm {
namespace {

// Runs the batch decoder in this process on `log`; returns its output lines.
std::vector<std::string> DecodeLog(const std::string& log) {
  char inName[] = "/tmp/kelm-kinds-in-XXXXXX";
  close(mkstemp(inName));
  std::ofstream(inName, std::ios::binary) << log;
  std::string a0 = "--time", a1 = "2027-01-21T14:05:00Z", a2 = "--step", a3 = "1", a4 = inName;
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data()};
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(RunBatchDecode(5, argv, out, stderr), 0);
  std::rewind(out);
  std::vector<std::string> lines;
  std::string line;
  for (int c; (c = std::fgetc(out)) != EOF;) {
    if (c != '\n') {
      line += char(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  std::fclose(out);
  std::remove(inName);
  return lines;
}

TEST(BatchDecodeReportKinds, RewrittenReportsAndObjectNames) {
  const auto lines = DecodeLog(
      "N0CALL>KELM:!/5L!!<<!!>7P[Hello\n"
      "N1CALL>S32U6T,WIDE*:`(_fn\"Oj/Enroute\n"
      "N2CALL-9>KELM:;LEADER   *092345z4903.50N/07201.75W>Trip\n"
      "N3CALL>KELM:)AID#2!4903.50N/07201.75WA\n");
  ASSERT_EQ(lines.size(), 4u);
  struct Want {
    const char* call;
    const char* position;
  } want[] = {
      {"\"call\":\"N0CALL\"",
       "\"lat\":49.500000,\"lon\":-72.000000,\"symbol\":\"/>\",\"course\":88,\"speed\":36"},
      {"\"call\":\"N1CALL\"", "\"symbol\":\"/j\",\"course\":251,\"speed\":20"},
      {"\"call\":\"LEADER\"", "\"lat\":49.058334,\"lon\":-72.029167,\"symbol\":\"/>\""},
      {"\"call\":\"AID#2\"", "\"symbol\":\"/A\""},
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find(want[i].call), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find(want[i].position), std::string::npos) << lines[i];
  }
  EXPECT_NE(lines[1].find("\"status\":\">Mic-E: Enroute\""), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("<LL-9>"), std::string::npos) << lines[2];
}

}  // namespace
}  // namespace kelm
