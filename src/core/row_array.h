// A fixed table of N rows in an order of its own. Row i (the logical index, the one every caller
// uses) lives in whatever slot a small map names, so removing a row (the later rows moving down
// one) or exchanging two rows moves a few map entries and never the rows themselves; the order
// callers see is exactly that of an array whose rows were shifted. Copies are whole values that
// compare row by row in order.
// Used by: the station table's parallel arrays, the latest-status lines and the chronological list.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace kelm {

template <class T, size_t N>
class RowArray {
  static_assert(N > 0 && N <= 65535, "the map holds 16-bit slots");

 public:
  using value_type = T;
  using size_type = size_t;

  RowArray() {
    for (size_t i = 0; i < N; ++i) at_[i] = uint16_t(i);
  }

  T& operator[](size_t i) { return slots_[at_[i]]; }
  const T& operator[](size_t i) const { return slots_[at_[i]]; }
  static constexpr size_t size() { return N; }
  // The slot row i lives in: arrays kept in step give the same rows the same slots.
  size_t SlotOf(size_t i) const { return at_[i]; }

  // Removes row `index` of rows index..last: rows index+1..last move down one and row `last` gets
  // the removed row's slot, still holding the removed row's content for the caller to overwrite.
  // Nothing happens unless index <= last < N.
  void Remove(size_t index, size_t last) {
    if (index > last || last >= N) return;
    const uint16_t slot = at_[index];
    std::memmove(&at_[index], &at_[index + 1], (last - index) * sizeof(uint16_t));
    at_[last] = slot;
  }

  // Exchanges rows i and j.
  void Swap(size_t i, size_t j) {
    if (i < N && j < N) std::swap(at_[i], at_[j]);
  }

  bool operator==(const RowArray& o) const {
    for (size_t i = 0; i < N; ++i)
      if (!((*this)[i] == o[i])) return false;
    return true;
  }

  // Rows in their order.
  template <class Owner, class Ref>
  class Iter {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::remove_reference_t<Ref>*;
    using reference = Ref;
    Iter() = default;
    Iter(Owner* a, difference_type i) : a_(a), i_(i) {}
    Ref operator*() const { return (*a_)[size_t(i_)]; }
    pointer operator->() const { return &(*a_)[size_t(i_)]; }
    Ref operator[](difference_type n) const { return (*a_)[size_t(i_ + n)]; }
    Iter& operator++() { return *this += 1; }
    Iter& operator--() { return *this -= 1; }
    Iter operator++(int) {
      Iter t = *this;
      ++i_;
      return t;
    }
    Iter operator--(int) {
      Iter t = *this;
      --i_;
      return t;
    }
    Iter& operator+=(difference_type n) {
      i_ += n;
      return *this;
    }
    Iter& operator-=(difference_type n) {
      i_ -= n;
      return *this;
    }
    friend Iter operator+(Iter it, difference_type n) { return it += n; }
    friend Iter operator+(difference_type n, Iter it) { return it += n; }
    friend Iter operator-(Iter it, difference_type n) { return it -= n; }
    friend difference_type operator-(const Iter& a, const Iter& b) { return a.i_ - b.i_; }
    friend auto operator<=>(const Iter& a, const Iter& b) { return a.i_ <=> b.i_; }
    friend bool operator==(const Iter& a, const Iter& b) { return a.i_ == b.i_; }

   private:
    Owner* a_ = nullptr;
    difference_type i_ = 0;
  };
  using iterator = Iter<RowArray, T&>;
  using const_iterator = Iter<const RowArray, const T&>;
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, N); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, N); }

 private:
  std::array<T, N> slots_{};
  std::array<uint16_t, N> at_;  // logical row -> slot
};

}  // namespace kelm
