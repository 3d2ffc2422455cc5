// End to end on the real clock: the main loop of a station whose TNC is tncsim on a pseudo-terminal
// sends its first position, its objects (one alive, one killed) and its first status on its own, and
// tncsim's frame log holds them exactly as they went on the air.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/state.h"
#include "decode/decode_state.h"
#include "decode/own_station.h"
#include "decode/station_table.h"
#include "files/config.h"
#include "harness/harness.h"
#include "platform/headless_backend.h"
#include "platform/posix.h"
#include "serial/ports.h"
#include "serial/serial_fixture.h"
#include "serial/tnc_lines.h"
#include "station/mainloop.h"
#include "transmit/scheduler.h"

namespace kelm {
namespace {

std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(TncsimFrameLog, ScheduledReportsReachTheAirAsBuilt) {
  testing::Station st;
  auto previous = platform::InstallPlatform(std::make_unique<platform::HeadlessBackend>());
  const std::string log = st.Dir() + "/frames.log";
  {
    testing::TncSimProcess sim({"--link", st.Dir() + "/tnc", "--log", log, "--quiet"});
    ASSERT_FALSE(sim.PortName().empty());
    OwnStationLine() = "NOCALL    @011000z3859.11N/07629.11W- home";
    OwnStatusLine() = text::Pad("NOCALL    011000 >011000zNet tonight 8pm", 80);
    AddStation("FIELD-DAY");
    G.dec.StationLine[size_t(G.dec.CurStation)] = "FIELD-DAY +011000z3859.11N/07629.11W-field day";
    AddStation("GONE     ");
    G.dec.StationLine[size_t(G.dec.CurStation)] = "GONE      _011000z3900.00N/07630.00W;was here";
    G.set.TncPortOn = true;
    G.set.TncPortName = st.Dir() + "/tnc";
    OpenPorts();
    TncPortOpened();
    FlushTncInput();
    const double end = platform::SteadyNow() + 20;
    auto has = [&](const std::string& text) {
      for (const auto& l : FileLines(log))
        if (l.find(text) != std::string::npos) return true;
      return false;
    };
    while (platform::SteadyNow() < end && !has(":>")) MainLoopPass();
    const std::vector<std::string> lines = FileLines(log);
    ASSERT_GE(lines.size(), 4u);
    auto logged = [&](const std::string& line) {
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(logged("NOCALL>KELMT3,WIDE1-1,WIDE2-1:=3859.11N/07629.11W- home"));
    EXPECT_TRUE(logged("NOCALL>KELMT3,WIDE1-1,WIDE2-1:;FIELD-DAY*011000z3859.11N/07629.11W-field day"));
    EXPECT_TRUE(logged("NOCALL>KELMT3,WIDE1-1,WIDE2-1:;GONE     _011000z3900.00N/07630.00W;was here"));
    EXPECT_EQ(lines.back(), "NOCALL>KELMT3,WIDE1-1,WIDE2-1:>011000zNet tonight 8pm");
    for (const auto& l : lines) EXPECT_LE(l.size(), 256u);
    EXPECT_EQ(G.diag.ErrorCount, 0);
    ClosePorts();
  }
  platform::InstallPlatform(std::move(previous));
}

}  // namespace
}  // namespace kelm
