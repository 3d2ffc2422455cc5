// The call index (see call_index.h): linear probing with backward-shift deletion, so the table
// never fills with tombstones however many stations come and go.
#include "decode/call_index.h"

#include <bit>
#include <cstring>

namespace kelm {

uint32_t CallIndex::Home(const CallKey& k) {
  // The top bits of the product: each depends on every character of the call. (The low bits of
  // a product see only the low bytes of the key, here the first characters: calls alike in those,
  // such as one call with several SSIDs, all started at one slot.)
  const uint64_t h = (k.lo ^ (uint64_t(k.hi) << 56 | uint64_t(k.hi))) * 0x9E3779B97F4A7C15ull;
  return uint32_t(h >> (64 - std::countr_zero(unsigned(Slots))));
}

void CallIndex::Clear() {
  slots_.fill(Slot{});
  count_ = 0;
}

CallIndex::Place CallIndex::Locate(const CallKey& k) const {
  uint32_t i = Home(k);
  for (int n = 0; n < Slots; ++n, i = (i + 1) & (Slots - 1)) {
    const Slot& s = slots_[i];
    if (s.stamp == 0) return Place{0, int(i)};
    if (s.Holds(k)) return Place{s.stamp, int(i)};
  }
  return Place{};
}

uint32_t CallIndex::Find(const CallKey& k) const {
  return Locate(k).stamp;
}

CallIndex::Hit CallIndex::Lookup(const CallKey& k) const {
  Hit h;
  const Place at = Locate(k);
  if (at.stamp == 0) return h;
  const Slot& s = slots_[size_t(at.slot)];
  h.stamp = s.stamp;
  h.slot = at.slot;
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

void CallIndex::PutAt(const Place& place, const CallKey& k, uint32_t stamp) {
  if (stamp == 0 || place.slot < 0) return;
  Slot& s = slots_[size_t(place.slot)];
  if (s.stamp == 0) {
    // Keep at least one empty slot so every probe ends.
    if (count_ >= Slots - 1) return;
    s.lo = k.lo;
    s.hi = k.hi;
    ++count_;
  }
  s.stamp = stamp;
  s.row = 0;
}

uint32_t CallIndex::EraseIfStamp(const CallKey& k, uint32_t stamp) {
  const Place at = Locate(k);
  if (at.stamp != 0 && at.stamp == stamp) EraseAt(at.slot);
  return at.stamp;
}

void CallIndex::EraseAt(int at) {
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
