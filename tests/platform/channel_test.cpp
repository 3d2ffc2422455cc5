// The buffer every buffered channel reads from: bytes come out in the order they went in, however
// the appends and the reads interleave, also across the compaction of what was read.
#include "platform/channel.h"

#include <gtest/gtest.h>

#include <string>

namespace kelm::platform {
namespace {

TEST(ReadBuffer, HandsOutItsBytesInOrderAcrossAppendsTakesAndCompaction) {
  ReadBuffer buffer;
  std::string model;  // what the buffer should hold
  std::string next;
  auto append = [&](size_t n) {
    next.clear();
    for (size_t i = 0; i < n; ++i) next += char('a' + (model.size() + i) % 23);
    buffer.Append(next);
    model += next;
  };
  // Three times a large block, then reads of many sizes with small appends between them, so that
  // more than the compaction threshold (64 KiB read from the front) is read while bytes wait.
  int round = 0;
  auto take = [&](int max) {
    const std::string got = buffer.Take(max);
    const size_t n = std::min(model.size(), size_t(std::max(max, 0)));
    ASSERT_EQ(got, model.substr(0, n)) << "round " << round;
    model.erase(0, n);
    ASSERT_EQ(buffer.Size(), model.size()) << "round " << round;
  };
  for (int block = 0; block < 3; ++block) {
    append(150000);
    for (; model.size() > 1000; ++round) {
      append(size_t(round * 7 % 300));
      take(round % 7 == 0 ? -1 : 1 + round * 53 % 3000);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_EQ(buffer.TakeAll(), model);
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(buffer.Take(10), "");
  buffer.Append("xyz");
  EXPECT_EQ(buffer.Take(2), "xy");
  buffer.Clear();
  EXPECT_EQ(buffer.TakeAll(), "");
}

// A buffered channel drains its device before each of its reads.
TEST(BufferedChannel, EveryReadTakesWhatTheDeviceHasDeliveredByThen) {
  FakeChannel ch;
  ch.Inject("abc");
  ch.Script(EpochNow() - 1, "def");  // due already: delivered by the first read
  EXPECT_EQ(ch.BytesWaiting(), 6);
  EXPECT_EQ(ch.Read(2), "ab");
  EXPECT_EQ(ch.Read(-3), "");
  EXPECT_EQ(ch.ReadAll(), "cdef");
  EXPECT_EQ(ch.BytesWaiting(), 0);
}

}  // namespace
}  // namespace kelm::platform
