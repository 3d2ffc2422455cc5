// The call index of a station-keyed table: a small open-addressing hash from a 9-character call
// (`Call9`) to the stamp of the first row that holds it. Rows carry increasing stamps in a
// parallel array that moves with them, so a lookup is a hash probe plus a binary search of the
// stamps (or a look at the row where the stamp was last found), and deleting a row (which shifts
// every later row down) needs no re-hashing.
// Used by: the station table (FindStation) and the latest-status lines (FindStatusLine).
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace kelm {

class CallIndex {
 public:
  static constexpr int Slots = 1024;  // power of two, well above twice the largest table

  // Forgets every call.
  void Clear();
  // The stamp stored for `call9` (blank-padded or cut to 9 characters), 0 when absent.
  uint32_t Find(std::string_view call9) const;
  // Stores `stamp` for `call9`, replacing what was there.
  void Put(std::string_view call9, uint32_t stamp);
  // Removes `call9` when present.
  void Erase(std::string_view call9);
  int Count() const { return count_; }

  // A lookup that also gives where the stamp was last found: `row` as it was then, and `shift`
  // rows lower, the place it has now if every row removed since lay before it. Either may be
  // stale; the stamp array decides.
  struct Hit {
    uint32_t stamp = 0;  // 0 when absent
    int slot = -1;
    int row = 0;
    int shift = 0;
  };
  Hit Lookup(std::string_view call9) const;
  // Notes that the stamp of `slot` (from Lookup) was found in row `row`.
  void Remember(int slot, int row);
  // A row of the table was removed (the later rows moved down one).
  void RowRemoved() { ++removed_; }

 private:
  struct Key {
    uint64_t lo = 0;  // characters 1-8
    uint8_t hi = 0;   // character 9
    bool operator==(const Key& o) const { return lo == o.lo && hi == o.hi; }
  };
  // 16 bytes, so four slots share a cache line.
  struct Slot {
    uint64_t lo = 0;      // key characters 1-8
    uint32_t stamp = 0;   // 0 = empty slot
    uint8_t hi = 0;       // key character 9
    uint8_t removed = 0;  // removals counted when the row below was noted (modulo 256)
    uint16_t row = 0;     // row the stamp was last found in, 0 none
    Key key() const { return Key{lo, hi}; }
    bool Holds(const Key& k) const { return lo == k.lo && hi == k.hi; }
  };
  static Key MakeKey(std::string_view call9);
  static uint32_t Home(const Key& k);
  int Probe(const Key& k) const;  // slot holding k, or -1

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

}  // namespace kelm
