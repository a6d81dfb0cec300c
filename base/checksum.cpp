/*
 * Hashes bytes to 64 bits in two ways: Checksum mixes one 8-byte word at a time, and BulkChecksum
 * runs four independent lanes over 32-byte blocks and hands the tail to Checksum. BlockSums cuts
 * pieces into kSumBlock-sized blocks summed with Checksum, and WholeSum folds those sums and the
 * size into one value. Words are read with memcpy in host byte order.
 */
#include "base/checksum.h"

#include <algorithm>
#include <cstring>

namespace orvela {

namespace {
constexpr std::uint64_t kMul1 = 0x87c37b91114253d5ULL, kMul2 = 0x4cf5ad432745937fULL;

std::uint64_t Rotate(std::uint64_t x, int by) {
  return (x << by) | (x >> (64 - by));
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t word) {
  word *= kMul1;
  word = Rotate(word, 31);
  word *= kMul2;
  h ^= word;
  return Rotate(h, 27) * 5 + 0x52dce729;
}

// MurmurHash3's finaliser: every input bit reaches every output bit.
std::uint64_t Final(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 33);
}
}  // namespace

std::uint64_t Checksum(std::string_view bytes) {
  // Seeding with the size keeps texts that differ only by trailing zero bytes apart, since the
  // tail word is zero-padded.
  std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ (bytes.size() * 0xc2b2ae3d27d4eb4fULL);
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, 8);
    h = Mix(h, word);
  }
  // A tail of 1 to 7 bytes fills the low-addressed bytes of a zeroed word: 11 bytes give one full
  // word and a 3-byte tail.
  if (at < bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, bytes.size() - at);
    h = Mix(h, word);
  }
  return Final(h);
}

std::uint64_t BulkChecksum(std::string_view bytes) {
  // Each lane takes every fourth word through a step that any change of the word changes.
  auto step = [](std::uint64_t lane, std::uint64_t word) {
    return Rotate((lane ^ word) * kMul1, 29);
  };
  std::uint64_t a = 1, b = 2, c = 3, d = 4;
  const char* p = bytes.data();
  const char* const end = p + bytes.size() / 32 * 32;
  for (; p < end; p += 32) {
    std::uint64_t w[4];
    std::memcpy(w, p, 32);
    a = step(a, w[0]);
    b = step(b, w[1]);
    c = step(c, w[2]);
    d = step(d, w[3]);
  }
  // Bytes past the last whole block (fewer than 32) go through Checksum: 100 bytes give three
  // blocks and a 4-byte tail.
  std::uint64_t h = Checksum(bytes.substr(bytes.size() / 32 * 32));
  for (const std::uint64_t lane : {a, b, c, d, std::uint64_t{bytes.size()}}) h = Mix(h, lane);
  return Final(h);
}

void BlockSums::Add(std::string_view piece) {
  size_ += piece.size();
  while (!piece.empty()) {
    // With no partial block pending, whole blocks are summed straight from the piece, without
    // copying them into block_.
    if (block_.empty() && piece.size() >= kSumBlock) {
      sums_.push_back(Checksum(piece.substr(0, kSumBlock)));
      piece.remove_prefix(kSumBlock);
      continue;
    }
    const std::size_t take = std::min(kSumBlock - block_.size(), piece.size());
    block_.append(piece.substr(0, take));
    piece.remove_prefix(take);
    if (block_.size() == kSumBlock) {
      sums_.push_back(Checksum(block_));
      block_.clear();
    }
  }
}

const std::vector<std::uint64_t>& BlockSums::Finish() {
  if (!block_.empty()) sums_.push_back(Checksum(block_));
  block_.clear();
  return sums_;
}

std::uint64_t WholeSum(const std::vector<std::uint64_t>& blockSums, std::uint64_t size) {
  std::uint64_t h = Checksum(std::string_view(reinterpret_cast<const char*>(blockSums.data()),
                                              blockSums.size() * sizeof(std::uint64_t)));
  return Final(Mix(h, size));
}

}  // namespace orvela
