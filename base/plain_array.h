// An array of plain values that a table either owns (a vector, while it is built) or reads in
// place where a cache file is mapped: a table read back then needs no fresh memory to fault in
// and fill, which is most of the cost of reading it. Reads go through one pointer either way.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvela {

template <class T>
class PlainArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PlainArray() = default;
  explicit PlainArray(std::size_t n, const T& value = T()) : owned_(n, value) { Point(); }
  // n values at `at`, aligned for T, read in place while owner lives.
  PlainArray(const T* at, std::size_t n, std::shared_ptr<const void> owner)
      : owner_(std::move(owner)), data_(at), size_(n) {}

  PlainArray(const PlainArray& other)
      : owned_(other.owned_), owner_(other.owner_), data_(other.data_), size_(other.size_) {
    if (!owner_) Point();
  }
  PlainArray(PlainArray&& other) noexcept { *this = std::move(other); }
  PlainArray& operator=(const PlainArray& other) {
    if (this != &other) *this = PlainArray(other);
    return *this;
  }
  PlainArray& operator=(PlainArray&& other) noexcept {
    owned_ = std::move(other.owned_);
    owner_ = std::move(other.owner_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    if (!owner_) Point();
    other.Point();
    return *this;
  }

  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  // Changes, while the table is built (an array read in place is copied first).
  T& operator[](std::size_t i) {
    Own();
    return owned_[i];
  }
  T* MutableData() {
    Own();
    return owned_.data();
  }
  void assign(std::size_t n, const T& value) {
    Edit([&](auto& v) { v.assign(n, value); });
  }
  void resize(std::size_t n) {
    Edit([&](auto& v) { v.resize(n); });
  }
  template <class... Args>
  void emplace_back(Args&&... args) {
    Edit([&](auto& v) { v.emplace_back(std::forward<Args>(args)...); });
  }
  template <class It>
  void append(It first, It last) {
    Edit([&](auto& v) { v.insert(v.end(), first, last); });
  }
  void append(std::size_t n, const T& value) {
    Edit([&](auto& v) { v.insert(v.end(), n, value); });
  }
  void swap(PlainArray& other) {
    PlainArray t = std::move(other);
    other = std::move(*this);
    *this = std::move(t);
  }

 private:
  void Point() {
    data_ = owned_.data();
    size_ = owned_.size();
  }
  void Own() {
    if (!owner_) return;
    owned_.assign(data_, data_ + size_);
    owner_.reset();
    Point();
  }
  template <class F>
  void Edit(F&& f) {
    Own();
    f(owned_);
    Point();
  }

  std::vector<T> owned_;
  std::shared_ptr<const void> owner_;  // of the memory read in place; null when owned
  const T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace orvela
