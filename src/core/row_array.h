// A fixed table of N rows in an order of its own. Row i (the logical index, the one every caller
// uses) lives in whatever slot a small map names, so removing a row (the later rows moving down
// one) or exchanging two rows moves a few map entries and never the rows themselves; the order
// callers see is exactly that of an array whose rows were shifted. Copies are whole values that
// compare row by row in order.
// Used by: the station table's parallel arrays, the track memory, the latest-status lines and the
// chronological list (and, for ShiftWindow alone, the row stamps of decode/call_index.h).
#pragma once

#include <algorithm>
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace kelm {

// N values side by side in a window of a buffer four times as long. Removing value `index` of
// values index..last (the later ones moving down one, the removed one put at `last`) moves the
// shorter side: the values after `index`, or those before it and those after `last` while the
// window slides up one place. A full table that drops its oldest row near the front costs a few
// moves instead of one per row; the window goes back to the buffer's start once it reaches the
// end (once in 3 N such removals). The values are contiguous: data() points at value 0.
template <class T, size_t N>
class ShiftWindow {
  static_assert(std::is_trivially_copyable_v<T>, "the values are moved as bytes");

 public:
  T& operator[](size_t i) { return buf_[start_ + i]; }
  const T& operator[](size_t i) const { return buf_[start_ + i]; }
  T* data() { return buf_.data() + start_; }
  const T* data() const { return buf_.data() + start_; }
  void fill(const T& v) { std::fill_n(data(), N, v); }

  // Value `index` moves to `last`, values index+1..last down one (index <= last < N).
  void Remove(size_t index, size_t last) {
    T* w = data();
    const T removed = w[index];
    const size_t after = N - 1 - last;  // values past `last`, which keep their places
    if (index + after < last - index) {
      if (start_ + N == buf_.size()) {  // no room to slide: back to the start first
        std::memmove(buf_.data(), w, N * sizeof(T));
        start_ = 0;
        w = data();
      }
      // Values 0..index-1 and last+1..N-1 up one place, then the window up one: they are back
      // where they were, and the values between have moved down one.
      OneUp(w, index);
      OneUp(w + last + 1, after);
      ++start_;
      w = data();
    } else {
      std::memmove(w + index, w + index + 1, (last - index) * sizeof(T));
    }
    w[last] = removed;
  }

 private:
  // Values p[0..n-1] to p[1..n]. Mostly one to four values: moved in place, not by a call.
  static void OneUp(T* p, size_t n) {
    if (n > 8) {
      std::memmove(p + 1, p, n * sizeof(T));
      return;
    }
    T carry = p[0];  // (carried through, so that the loop stays a loop)
    for (size_t k = 1; k <= n; ++k) std::swap(carry, p[k]);
  }

  std::array<T, 4 * N> buf_{};
  size_t start_ = 0;
};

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
    at_.Remove(index, last);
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
  ShiftWindow<uint16_t, N> at_;  // logical row -> slot
};

}  // namespace kelm
