// A row-mapped table reads, removes and exchanges rows exactly as an array whose rows are shifted,
// and copies of it are independent values.
#include "core/row_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kelm {
namespace {

TEST(RowArray, BehavesAsAShiftedArrayThroughRemovesSwapsAndWrites) {
  constexpr size_t N = 40;
  RowArray<std::string, N> rows;
  std::vector<std::string> model(N);
  std::mt19937 rng(7);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  for (int step = 0; step < 20000; ++step) {
    const int op = int(pick(10));
    if (op < 4) {  // a write anywhere
      const size_t i = pick(N);
      rows[i] = model[i] = "r" + std::to_string(step);
    } else if (op < 8) {  // a removal, the later rows moving down, as the tables do
      const size_t index = pick(N), last = index + pick(N - index);
      const std::string removed = model[index];
      std::copy(model.begin() + long(index) + 1, model.begin() + long(last) + 1, model.begin() + long(index));
      model[last] = removed;  // the removed row's slot ends at `last`
      rows.Remove(index, last);
    } else {
      const size_t i = pick(N), j = pick(N);
      std::swap(model[i], model[j]);
      rows.Swap(i, j);
    }
    for (size_t i = 0; i < N; ++i) ASSERT_EQ(rows[i], model[i]) << "step " << step << " row " << i;
  }
  // Out-of-range requests change nothing.
  const auto before = rows;
  rows.Remove(5, 4);
  rows.Remove(3, N);
  rows.Swap(0, N);
  EXPECT_TRUE(rows == before);
}

TEST(RowArray, CopiesAreValuesInTheirOwnOrder) {
  RowArray<int, 6> a;
  for (size_t i = 0; i < 6; ++i) a[i] = int(i);
  a.Remove(1, 5);  // 0 2 3 4 5 1
  RowArray<int, 6> b = a;
  a.Swap(0, 5);  // the copy keeps its order
  EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{0, 2, 3, 4, 5, 1}));
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3, 4, 5, 0}));
  EXPECT_FALSE(a == b);
  b.Swap(0, 5);
  EXPECT_TRUE(a == b);  // equal rows in equal order, whatever their slots
  std::sort(a.begin(), a.end());
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace kelm
