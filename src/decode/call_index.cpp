// The call index (see call_index.h): linear probing with backward-shift deletion, so the table
// never fills with tombstones however many stations come and go.
#include "decode/call_index.h"

#include <cstring>

namespace kelm {

CallIndex::Key CallIndex::MakeKey(std::string_view call9) {
  const CallKey c = CallKey::Of(call9);
  Key k;
  std::memcpy(&k.lo, c.c, 8);
  k.hi = static_cast<uint8_t>(c.c[8]);
  return k;
}

uint32_t CallIndex::Home(const Key& k) {
  uint64_t h = (k.lo ^ (uint64_t(k.hi) << 56 | uint64_t(k.hi))) * 0x9E3779B97F4A7C15ull;
  h ^= h >> 29;
  return uint32_t(h) & (Slots - 1);
}

void CallIndex::Clear() {
  slots_.fill(Slot{});
  count_ = 0;
}

int CallIndex::Probe(const Key& k) const {
  uint32_t i = Home(k);
  for (int n = 0; n < Slots; ++n, i = (i + 1) & (Slots - 1)) {
    const Slot& s = slots_[i];
    if (s.stamp == 0) return -1;
    if (s.Holds(k)) return int(i);
  }
  return -1;
}

uint32_t CallIndex::Find(std::string_view call9) const {
  const int at = Probe(MakeKey(call9));
  return at < 0 ? 0 : slots_[size_t(at)].stamp;
}

CallIndex::Hit CallIndex::Lookup(std::string_view call9) const {
  Hit h;
  const int at = Probe(MakeKey(call9));
  if (at < 0) return h;
  const Slot& s = slots_[size_t(at)];
  h.stamp = s.stamp;
  h.slot = at;
  h.row = s.row;
  h.shift = uint8_t(removed_ - s.removed);
  return h;
}

void CallIndex::Remember(int slot, int row) {
  if (slot < 0 || slot >= Slots || row < 0 || row > 0xFFFF) return;
  Slot& s = slots_[size_t(slot)];
  s.row = uint16_t(row);
  s.removed = removed_;
}

void CallIndex::Put(std::string_view call9, uint32_t stamp) {
  if (stamp == 0) return;
  const Key k = MakeKey(call9);
  uint32_t i = Home(k);
  for (int n = 0; n < Slots; ++n, i = (i + 1) & (Slots - 1)) {
    Slot& s = slots_[i];
    if (s.stamp == 0) {
      // Keep at least one empty slot so every probe ends.
      if (count_ >= Slots - 1) return;
      s.lo = k.lo;
      s.hi = k.hi;
      s.stamp = stamp;
      s.row = 0;
      ++count_;
      return;
    }
    if (s.Holds(k)) {
      s.stamp = stamp;
      s.row = 0;
      return;
    }
  }
}

void CallIndex::Erase(std::string_view call9) {
  int at = Probe(MakeKey(call9));
  if (at < 0) return;
  // Backward-shift: move later members of the probe run into the hole when their home allows it.
  uint32_t hole = uint32_t(at);
  uint32_t j = hole;
  for (;;) {
    j = (j + 1) & (Slots - 1);
    Slot& s = slots_[j];
    if (s.stamp == 0) break;
    const uint32_t home = Home(s.key());
    // s may fill the hole when its home does not lie cyclically in (hole, j].
    const bool homeInRange = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
    if (!homeInRange) {
      slots_[hole] = s;
      hole = j;
    }
  }
  slots_[hole] = Slot{};
  --count_;
}

int LocateStamp(const uint32_t* stamps, int first, int last, uint32_t stamp) {
  if (first > last || stamp < stamps[first] || stamp > stamps[last]) return -1;
  // Halving without branches on the data: the stamps of a full table come in runs with gaps (the
  // rows that stay keep their old stamps), so no guess from the ends is reliably close, and a
  // search whose steps do not depend on predicted comparisons costs the same every time.
  const uint32_t* base = stamps + first;
  size_t n = size_t(last - first) + 1;
  while (n > 1) {
    const size_t half = n / 2;
    base = base[half] <= stamp ? base + half : base;
    n -= half;
  }
  return *base == stamp ? int(base - stamps) : -1;
}

}  // namespace kelm
