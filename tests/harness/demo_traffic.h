// The demo channel's traffic (DEMO\TRAFFIC.TXT among the station's data) heard by a test station
// as the simulated TNC plays it: its placeholders filled in for the station's call and a fixed
// time, a line every 11 s of virtual time (past the duplicate window).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/receive_commit.h"
#include "harness/harness.h"
#include "platform/files.h"
#include "text/text.h"

namespace kelm::testing {

// Every `from` in `s` replaced by `to`.
inline std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// The lines of the demo traffic for the station `myCall`, reported at day, hour and minute `dhm`.
inline std::vector<std::string> DemoTrafficLines(const std::string& myCall, const std::string& dhm = "010955") {
  std::vector<std::string> lines, out;
  EXPECT_EQ(platform::ReadLines("DEMO\\TRAFFIC.TXT", lines), 0) << "the demo traffic";
  for (std::string line : lines) {
    if (line.empty() || line[0] == '#') continue;
    line = ReplaceAll(ReplaceAll(line, "{DHM}", dhm), "{MYCALL9}", text::Pad(myCall, 9));
    out.push_back(ReplaceAll(line, "{MYCALL}", myCall));
  }
  return out;
}

// Hands every line of the demo traffic to `st`, one every 11 s of virtual time.
inline void HearDemoTraffic(Station& st, const std::string& myCall, const std::string& dhm = "010955") {
  for (std::string line : DemoTrafficLines(myCall, dhm)) {
    st.vb().Advance(11);
    HandOnRxLine(line);
  }
}

}  // namespace kelm::testing
