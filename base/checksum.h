// Checksums that tell, block by block, whether a file still holds the bytes it was known by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvela {

// A 64-bit checksum of bytes: not for secrets, only to tell texts apart.
std::uint64_t Checksum(std::string_view bytes);

// Another, twice as fast on megabytes (four words at once), for bytes that only this program
// reads back (its cache files); its sums are never compared with Checksum's.
std::uint64_t BulkChecksum(std::string_view bytes);

// The size of the blocks a text is summed by, and the in-place rewrite writes by: a page, so
// that a write cut short by a kill or a crash leaves each block wholly old or wholly new.
inline constexpr std::size_t kSumBlock = 4096;

// The checksums of a text's blocks of kSumBlock bytes (the last may be shorter), however the
// text is handed over in pieces.
class BlockSums {
 public:
  void Add(std::string_view piece);
  // The sums, the last block's included; call once, after the last piece.
  const std::vector<std::uint64_t>& Finish();
  std::uint64_t Size() const { return size_; }

 private:
  std::string block_;
  std::vector<std::uint64_t> sums_;
  std::uint64_t size_ = 0;
};

// One checksum for a whole text from its block sums and size.
std::uint64_t WholeSum(const std::vector<std::uint64_t>& blockSums, std::uint64_t size);

}  // namespace orvela
