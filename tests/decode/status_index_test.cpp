// The status index gives the first-match answer of a plain scan through appends and the list's
// overflow; a full status or chronological list drops its oldest entry and keeps the rest in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "decode/decode_fixture.h"
#include "decode/decode_state.h"
#include "decode/status_lines.h"
#include "text/text.h"

namespace kelm {
namespace {

class StatusIndexTest : public testing::DecodeTest {};

TEST_F(StatusIndexTest, AgreesWithAPlainScan) {
  std::mt19937 rng(5);
  auto scan = [](const std::string& call9) {
    for (int i = 0; i <= G.dec.StatusTop; ++i)
      if (G.dec.StatusLines[size_t(i)].Mid(1, 9) == call9) return i;
    return -1;
  };
  for (int step = 0; step < 5000; ++step) {
    const std::string call = text::Pad("S" + std::to_string(rng() % 300), 9);
    if (FindStatusLine(call) < 0) AddStatusLine(call);
    if (step % 500 == 499) {  // outside code reorders the entries, as the list ordering does
      std::shuffle(G.dec.StatusLines.begin() + 1, G.dec.StatusLines.begin() + G.dec.StatusTop + 1, rng);
      if (step % 1000 == 999) ReindexStatusLines();
    }
    ASSERT_LE(G.dec.StatusTop, MaxStatusEntry);
    const std::string probe = text::Pad("S" + std::to_string(rng() % 300), 9);
    ASSERT_EQ(FindStatusLine(probe), scan(probe)) << step;
  }
}

TEST_F(StatusIndexTest, FullListsDropTheOldestAndKeepTheOrder) {
  const int added = 3 * MaxChrono + 7;
  for (int n = 1; n <= added; ++n) {
    const std::string call = text::Pad("S" + std::to_string(n), 9);
    AddStatusLine(call);
    AppendChrono(call + " 211405 >text " + std::to_string(n));
  }
  ASSERT_EQ(G.dec.StatusTop, MaxStatusEntry);
  ASSERT_EQ(G.dec.ChronoCount, MaxChrono);
  for (int i = 1; i <= MaxStatusEntry; ++i) {
    const std::string call = text::Pad("S" + std::to_string(added - MaxStatusEntry + i), 9);
    ASSERT_EQ(G.dec.StatusLines[size_t(i)].Mid(1, 9), call) << i;
    ASSERT_EQ(FindStatusLine(call), i);
  }
  for (int i = 1; i <= MaxChrono; ++i)
    ASSERT_EQ(text::RTrimView(G.dec.ChronoList[size_t(i)].Mid(18)), ">text " + std::to_string(added - MaxChrono + i)) << i;
  EXPECT_EQ(text::RTrimView(NewestChrono().substr(17)), ">text " + std::to_string(added));
  EXPECT_EQ(FindStatusLine(text::Pad("S1", 9)), -1);
}

}  // namespace
}  // namespace kelm
