// Tables written as plain bytes and read back: values and arrays of trivially copyable
// types, each array after its length and aligned to eight bytes. Reading never goes past the
// bytes it was given: a length that does not fit leaves the reader failed. A reader given the
// owner of its bytes (a mapped cache file) reads PlainArrays in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/plain_array.h"

namespace orvela {

template <class T>
concept Plain = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

inline constexpr std::size_t kPlainAlign = 8;

class PlainWriter {
 public:
  template <Plain T>
  void Put(const T& value) {
    Append(&value, sizeof value);
  }
  template <Plain T>
  void Put(const std::vector<T>& values) {
    PutArray(values.data(), values.size());
  }
  template <Plain T>
  void Put(const PlainArray<T>& values) {
    PutArray(values.data(), values.size());
  }
  void Put(std::string_view bytes) {
    Put(std::uint64_t{bytes.size()});
    Append(bytes.data(), bytes.size());
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  template <class T>
  void PutArray(const T* values, std::size_t n) {
    static_assert(alignof(T) <= kPlainAlign);
    Put(std::uint64_t{n});
    bytes_.append((kPlainAlign - bytes_.size() % kPlainAlign) % kPlainAlign, '\0');
    Append(values, n * sizeof(T));
  }
  void Append(const void* p, std::size_t n) {
    if (n) bytes_.append(static_cast<const char*>(p), n);
  }
  std::string bytes_;
};

class PlainReader {
 public:
  // bytes begin where the writer's did, aligned to kPlainAlign when owner is given.
  explicit PlainReader(std::string_view bytes, std::shared_ptr<const void> owner = {})
      : bytes_(bytes), owner_(std::move(owner)) {}

  // Each returns false, and so does every later call, when the bytes run out.
  template <Plain T>
  requires(!std::is_same_v<T, bool>)  // a byte other than 0 or 1 is no bool
      bool Get(T& value) {
    return Take(&value, sizeof value);
  }
  bool Get(bool& value) {
    std::uint8_t byte = 0;
    if (!Take(&byte, 1) || byte > 1) return Fail();
    value = byte;
    return true;
  }
  template <Plain T>
  bool Get(std::vector<T>& values) {
    std::uint64_t n = 0;
    if (!ArrayLength<T>(n)) return false;
    values.resize(n);
    return Take(values.data(), n * sizeof(T));
  }
  template <Plain T>
  bool Get(PlainArray<T>& values) {
    std::uint64_t n = 0;
    if (!ArrayLength<T>(n)) return false;
    const char* at = bytes_.data() + at_;
    if (owner_ && reinterpret_cast<std::uintptr_t>(at) % alignof(T) == 0) {
      values = PlainArray<T>(reinterpret_cast<const T*>(at), n, owner_);
      at_ += n * sizeof(T);
      return true;
    }
    values.resize(n);
    return Take(values.MutableData(), n * sizeof(T));
  }
  bool Get(std::string& bytes) {
    std::uint64_t n = 0;
    if (!Get(n) || n > Left()) return Fail();
    bytes.resize(n);
    return Take(bytes.data(), n);
  }
  // Whether everything read so far was there, and nothing is left over.
  bool Done() const { return ok_ && at_ == bytes_.size(); }

 private:
  std::size_t Left() const { return bytes_.size() - at_; }
  // An array's length, and its start reached; false when its values are not all there.
  template <class T>
  bool ArrayLength(std::uint64_t& n) {
    if (!Get(n)) return false;
    const std::size_t pad = (kPlainAlign - at_ % kPlainAlign) % kPlainAlign;
    if (pad > Left() || n > (Left() - pad) / sizeof(T)) return Fail();
    at_ += pad;
    return true;
  }
  bool Fail() {
    ok_ = false;
    return false;
  }
  bool Take(void* p, std::size_t n) {
    if (!ok_ || n > Left()) return Fail();
    if (n) std::memcpy(p, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }
  std::string_view bytes_;
  std::shared_ptr<const void> owner_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace orvela
