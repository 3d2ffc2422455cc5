// The call index of a station-keyed table: a small open-addressing hash from a 9-character call
// (`Call9`) to the stamp of the first row that holds it. Rows carry increasing stamps in a
// parallel array that moves with them, so a lookup is a hash probe plus a binary search of the
// stamps (or a look at the row where the stamp was last found), and deleting a row (which shifts
// every later row down) needs no re-hashing.
// Used by: the station table (FindStation) and the latest-status lines (FindStatusLine).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "core/row_array.h"

namespace kelm {

// The 9-character call key of a row: the call as it stands in columns 1-9, blank-padded, held as
// two words so that comparing and hashing it reads no memory.
struct CallKey {
  uint64_t lo = 0;  // characters 1-8
  uint8_t hi = 0;   // character 9
  static CallKey Of(std::string_view call9) {
    if (call9.size() >= 9) return At(call9.data());  // the usual case: a padded call
    char c[9];
    std::memset(c, ' ', 9);
    std::memcpy(c, call9.data(), call9.size());
    return At(c);
  }
  // The 9 characters at `row`.
  static CallKey At(const char* row) {
    CallKey k;
    std::memcpy(&k.lo, row, 8);
    k.hi = static_cast<uint8_t>(row[8]);
    return k;
  }
  // Columns 1-9 of a row (at `row`) hold this call.
  bool In(const char* row) const { return At(row) == *this; }
  // Writes the call into columns 1-9 of a row (at `row`).
  void Put(char* row) const {
    std::memcpy(row, &lo, 8);
    row[8] = static_cast<char>(hi);
  }
  bool operator==(const CallKey& o) const { return lo == o.lo && hi == o.hi; }
};

class CallIndex {
 public:
  static constexpr int Slots = 1024;  // power of two, well above twice the largest table

  // Forgets every call.
  void Clear();
  // The stamp stored for `k`, 0 when absent.
  uint32_t Find(const CallKey& k) const;
  // Stores `stamp` for `k`, replacing what was there.
  void Put(const CallKey& k, uint32_t stamp) { PutAt(Locate(k), k, stamp); }
  // The stamp stored for `k` (0 when absent); `k` is removed when that stamp is `stamp`.
  uint32_t EraseIfStamp(const CallKey& k, uint32_t stamp);
  int Count() const { return count_; }

  // One probe for `k`: the stamp it holds (0 when absent) and the slot that holds it, or the free
  // slot where it would go (-1 when the index is full).
  struct Place {
    uint32_t stamp = 0;
    int slot = -1;
  };
  Place Locate(const CallKey& k) const;
  // Stores `stamp` for `k` at `place`, which Locate gave for `k` with no change of the index since.
  void PutAt(const Place& place, const CallKey& k, uint32_t stamp);

  // A lookup that also gives where the stamp was last found: `row` as it was then, and `shift`
  // rows lower, the place it has now if every row removed since lay before it. Either may be
  // stale; the stamp array decides.
  struct Hit {
    uint32_t stamp = 0;  // 0 when absent
    int slot = -1;
    int row = 0;
    int shift = 0;
  };
  Hit Lookup(const CallKey& k) const;
  // Notes that the stamp of `slot` (from Lookup) was found in row `row`.
  void Remember(int slot, int row);
  // A row of the table was removed (the later rows moved down one).
  void RowRemoved() { ++removed_; }

 private:
  // 16 bytes, so four slots share a cache line.
  struct Slot {
    uint64_t lo = 0;      // key characters 1-8
    uint32_t stamp = 0;   // 0 = empty slot
    uint8_t hi = 0;       // key character 9
    uint8_t removed = 0;  // removals counted when the row below was noted (modulo 256)
    uint16_t row = 0;     // row the stamp was last found in, 0 none
    CallKey key() const { return CallKey{lo, hi}; }
    bool Holds(const CallKey& k) const { return lo == k.lo && hi == k.hi; }
  };
  static uint32_t Home(const CallKey& k);
  void EraseAt(int slot);

  std::array<Slot, Slots> slots_{};
  int count_ = 0;
  uint8_t removed_ = 0;  // rows removed, modulo 256
};

// Index of the row in rows first..last whose stamp is `stamp` (stamps ascend with the row index),
// -1 when none.
int LocateStamp(const uint32_t* stamps, int first, int last, uint32_t stamp);

// The same for rows 1..last and the stamp of `hit`, trying the rows the hit remembers first.
inline int LocateHinted(const uint32_t* stamps, int last, const CallIndex::Hit& hit) {
  for (const int row : {hit.row, hit.row - hit.shift})
    if (row >= 1 && row <= last && stamps[row] == hit.stamp) return row;
  return LocateStamp(stamps, 1, last, hit.stamp);
}

// The call index of one table together with the row stamps it needs: rows 1..top of a table of N
// rows get ascending stamps as they are appended and keep them when later rows shift down, so the
// stamps stay sorted and a stamp is found by binary search. A hit is always checked against the
// row itself, and a miss is confirmed by the rows before it is believed, so rows rewritten behind
// the index's back can cost time but never give a wrong answer. `callOf(i)` gives the address of
// the 9 call characters of row i. Used by: the station table and the latest-status lines.
template <int N>
class StampedIndex {
 public:
  static constexpr uint32_t StampLimit = 0xFFFFFF00u;  // renumber the rows before the stamps run out

  // Forgets everything and indexes rows 1..top afresh.
  template <class CallOf>
  void Reindex(int top, CallOf callOf) {
    index_.Clear();
    stamps_[0] = 0;
    duplicates_ = 0;
    for (int i = 1; i <= top; ++i) {
      stamps_[size_t(i)] = uint32_t(i);
      const CallKey k = CallKey::At(callOf(i));
      const CallIndex::Place place = index_.Locate(k);
      if (place.stamp == 0)
        index_.PutAt(place, k, uint32_t(i));
      else
        duplicates_ += 1;
    }
    next_ = uint32_t(top) + 1;
    top_ = top;
  }

  // The first of rows 1..top holding `k`, -1 none.
  template <class CallOf>
  int Find(const CallKey& k, int top, CallOf callOf) {
    if (top < 1) return -1;
    if (top_ != top) Reindex(top, callOf);  // rows were added or removed behind the index's back
    const CallIndex::Hit hit = index_.Lookup(k);
    if (hit.stamp == 0) return -1;
    const int i = LocateHinted(stamps_.data(), top, hit);
    if (i > 0 && k.In(callOf(i))) {
      index_.Remember(hit.slot, i);
      return i;
    }
    // Rows were rewritten or reordered behind the index's back: the rows decide.
    Reindex(top, callOf);
    const uint32_t again = index_.Find(k);
    return again ? int(again) : -1;
  }

  // Row i was appended (it is the new top): a fresh stamp, and its call indexed unless an earlier
  // row holds it.
  template <class CallOf>
  void Added(int i, CallOf callOf) {
    if (next_ >= StampLimit) {
      Reindex(i, callOf);
      return;
    }
    stamps_[size_t(i)] = next_++;
    const CallKey k = CallKey::At(callOf(i));
    const CallIndex::Place place = index_.Locate(k);
    const int at = place.stamp ? LocateStamp(stamps_.data(), 1, i - 1, place.stamp) : -1;
    if (at > 0 && k.In(callOf(at)))
      duplicates_ += 1;
    else
      index_.PutAt(place, k, stamps_[size_t(i)]);
    top_ = i;
  }

  // Row `index` of rows 1..top, whose call was `k`, was removed and the later rows moved down one;
  // the stamps follow, the vacated stamp is cleared when `clearVacated`, and when the index named
  // this row for `k`, a later row with the same call becomes its first row.
  template <class CallOf>
  void Removed(int index, int top, const CallKey& k, bool clearVacated, CallOf callOf) {
    const uint32_t gone = stamps_[size_t(index)];
    const bool indexed = index_.EraseIfStamp(k, gone) == gone;
    index_.RowRemoved();
    stamps_.Remove(size_t(index), size_t(top));
    stamps_[size_t(top)] = clearVacated ? 0 : stamps_[size_t(top) - 1];
    const int newTop = top - 1;
    if (indexed) {
      int next = -1;
      if (duplicates_ > 0)
        for (int i = index; i <= newTop && next < 0; ++i)
          if (k.In(callOf(i))) next = i;
      if (next > 0) {
        index_.Put(k, stamps_[size_t(next)]);
        duplicates_ -= 1;
      }
    } else if (duplicates_ > 0) {
      duplicates_ -= 1;
    }
    top_ = newTop;
  }

  // True when the index agrees with rows 1..top: it was kept for this top, the stamps ascend, and
  // every row's call leads to the first row holding it (a check for assertions, O(top log top)).
  template <class CallOf>
  bool Agrees(int top, CallOf callOf) const {
    if (top != top_ || top < 0 || top >= N) return false;
    for (int i = 1; i <= top; ++i)
      if (stamps_[size_t(i)] <= stamps_[size_t(i - 1)] || stamps_[size_t(i)] >= next_) return false;
    int firsts = 0;  // rows that are the first holding their call
    for (int i = 1; i <= top; ++i) {
      const CallKey k = CallKey::At(callOf(i));
      const uint32_t stamp = index_.Find(k);
      const int first = stamp ? LocateStamp(stamps_.data(), 1, top, stamp) : -1;
      if (first < 1 || first > i || !k.In(callOf(first))) return false;
      if (first == i) ++firsts;
    }
    return firsts == index_.Count() && duplicates_ == top - firsts;
  }

  // Stamps handed out so far (the next stamp less one).
  uint32_t StampsGiven() const { return next_ - 1; }

 private:
  CallIndex index_;
  ShiftWindow<uint32_t, N> stamps_;  // (a removal near the first row moves a few stamps)
  uint32_t next_ = 1;   // stamp the next appended row gets
  int top_ = 0;         // the table's top the index was last kept for
  int duplicates_ = 0;  // rows whose call an earlier row also holds
};

}  // namespace kelm
