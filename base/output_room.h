// Room for a transform's output at the end of a string, written through a pointer.
//
// Sizing the string for the longest possible output at once zero-fills all of it (up
// to three bytes a byte of input), a pass over memory as large as the output itself
// before a byte is written. Here the capacity is reserved at once, without a fill, and
// the size grows a step at a time ahead of the writes, so each step's fill is still in
// the cache when the output overwrites it. The capacity never changes while the room
// is in use, so the write pointer stays valid.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace orvela {

class OutputRoom {
 public:
  // Room for at most `most` bytes after out's present end; between two calls of Ensure
  // the writes go at most `burst` bytes past the write pointer. The write pointer is
  // the caller's own (a local that stores through it cannot alias), starting at At().
  OutputRoom(std::string& out, std::size_t most, std::size_t burst)
      : out_(out), burst_(burst), used_(out.size()), final_(used_ + most) {
    out_.reserve(final_);
    start_ = reinterpret_cast<unsigned char*>(out_.data());
    Grow(At());
  }

  // Where the output goes on: out's end when the room was made.
  unsigned char* At() const { return start_ + used_; }

  // Before a burst of writes at w.
  void Ensure(const unsigned char* w) {
    if (w > limit_) Grow(w);
  }

  // Cuts out where the writes ended.
  void Finish(const unsigned char* w) { out_.resize(Offset(w)); }

 private:
  static constexpr std::size_t kStep = 64 << 10;

  std::size_t Offset(const unsigned char* w) const { return static_cast<std::size_t>(w - start_); }

  void Grow(const unsigned char* w) {
    const std::size_t size = std::min(Offset(w) + kStep + burst_, final_);
    out_.resize(size);
    // At the final size every write fits: nothing more to check.
    limit_ = size == final_ ? start_ + final_ : start_ + size - burst_;
  }

  std::string& out_;
  const std::size_t burst_, used_, final_;
  unsigned char* start_;
  unsigned char* limit_;
};

}  // namespace orvela
