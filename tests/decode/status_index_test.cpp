// The status index gives the first-match answer of a plain scan through appends and the list's
// overflow.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "decode/decode_fixture.h"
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

}  // namespace
}  // namespace kelm
