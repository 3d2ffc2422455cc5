// The printer log of received traffic: text heard on the air reaches the printer file with its
// control characters shown as visible stand-ins (a terminal showing the file obeys none of them),
// and a printer that fails is reported once on the question line while the station runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "decode/decode_fixture.h"
#include "platform/platform.h"
#include "station/mainloop.h"

namespace kelm::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadHostFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class PrinterLog : public DecodeTest {
 protected:
  PrinterLog() {
    G.set.PrinterLogMask = 127;
    printer_ = fs::path(station_.Dir()) / "prn.txt";
    platform::SetPrinter(printer_.string());
  }
  ~PrinterLog() override { platform::SetPrinter(""); }
  fs::path printer_;
};

TEST_F(PrinterLog, HostileBytesInEveryKindOfReportArePrintedAsStandIns) {
  // A window title, the alternate screen (7-bit and 8-bit introducers), a bell, a delete.
  const std::string nasty = "\x1b]0;owned\x07 \x1b[?1049h \x9b?1049h \x9d\x7f\x01\x08 end";
  const std::string lines[] = {
      "N1ABC>KELM:>status " + nasty,
      "N1ABC>KELM::N0MY     :msg " + nasty + "{12",
      "N1ABC>KELM::BLN1     :bulletin " + nasty,
      "N2DEF>KELM:!4903.50N/07201.75W>pos " + nasty,
      "N2DEF>KELM:;OBJ" + nasty.substr(0, 6) + "*092345z4903.50N/07201.75W>obj " + nasty,
      "N3GHI>S32U6T:`(_fn\"Oj/mic " + nasty,
      "N4JKL>KELM:@092345z4903.50N/07201.75W_220/004g005t077r000p000P000h50b10150 " + nasty,
  };
  for (const std::string& line : lines) HearAfter(31, line);
  const std::string printed = ReadHostFile(printer_);
  ASSERT_NE(printed.find("status"), std::string::npos) << printed;
  ASSERT_NE(printed.find("msg"), std::string::npos) << printed;
  for (size_t i = 0; i < printed.size(); ++i) {
    const auto c = static_cast<unsigned char>(printed[i]);
    if (c == '\r' || c == '\n') continue;
    EXPECT_FALSE(c < 32 || (c >= 127 && c < 160)) << "byte " << int(c) << " at " << i << " of\n" << printed;
  }
}

TEST(PrinterFaults, AFailingPrinterIsReportedOnceAndAgainOnlyAfterItWorked) {
  Station st;
  st.Start();
  const fs::path missing = fs::path(st.Dir()) / "no-such-dir" / "prn.txt";
  platform::SetPrinter(missing.string());
  platform::PrintLine("one");
  platform::PrintLine("two");
  st.Pass();
  EXPECT_NE(st.Row(23).find("Printer"), std::string::npos) << st.Dump();
  EXPECT_NE(st.Row(23).find("No such file or directory"), std::string::npos) << st.Row(23);
  EXPECT_EQ(platform::TakePrinterFault(), "") << "told once";
  platform::PrintLine("three");
  EXPECT_EQ(platform::TakePrinterFault(), "") << "still failing: not told again";
  fs::create_directories(missing.parent_path());
  platform::PrintLine("four");
  EXPECT_EQ(ReadHostFile(missing), "four\r\n");
  fs::remove_all(missing.parent_path());
  platform::PrintLine("five");
  EXPECT_NE(platform::TakePrinterFault(), "") << "failing again after it worked";
  // A printer command that fails is a failure too.
  platform::SetPrinter("|exit 3");
  platform::PrintLine("six");
  EXPECT_NE(platform::TakePrinterFault().find("the command failed"), std::string::npos);
  // A command that closes its input unread: a line longer than the pipe holds meets a broken
  // pipe every time, which is a failure told like the others, not the end of the station.
  platform::SetPrinter("|exec 0<&-");
  platform::PrintLine(std::string(1 << 17, 'x'));
  EXPECT_NE(platform::TakePrinterFault().find("Broken pipe"), std::string::npos);
  platform::SetPrinter("");
}

TEST(PrinterFaults, ACommandThatReadsNothingDoesNotEndTheStation) {
  Station st;
  st.Start();
  // The line is longer than a pipe holds, so the write meets the closed pipe whatever the timing.
  platform::SetPrinter("|true");
  platform::PrintLine(std::string(256 * 1024, 'x'));
  EXPECT_NE(platform::TakePrinterFault(), "") << "told as a failing printer";
  platform::SetPrinter("");
}

}  // namespace
}  // namespace kelm::testing
