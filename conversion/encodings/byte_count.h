// Finding one byte value eight bytes at a time: line numbers are counted over every piece a
// run converts, and a byte-by-byte count was a tenth of its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvela {

// The top bit of each of the eight bytes that equals byte, and no other bit: exact, with no
// carry from one byte into the next.
inline std::uint64_t BytesEqual(std::uint64_t eight, unsigned char byte) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full, kOnes = 0x0101010101010101ull;
  const std::uint64_t x = eight ^ (kOnes * byte);  // a zero byte where the byte was
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

inline std::size_t CountByte(std::string_view text, unsigned char byte) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size(), count = 0;
  while (n >= 8) {
    // Up to 255 words summed in byte lanes before a lane could overflow.
    std::uint64_t lanes = 0;
    for (unsigned k = 0; k < 255 && n >= 8; ++k, p += 8, n -= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, p, 8);
      lanes += BytesEqual(eight, byte) >> 7;
    }
    // Byte lanes summed by halves: the total fits in the low 16 bits.
    lanes = (lanes & 0x00FF00FF00FF00FFull) + (lanes >> 8 & 0x00FF00FF00FF00FFull);
    count += static_cast<std::size_t>((lanes * 0x0001000100010001ull) >> 48);
  }
  for (; n > 0; --n, ++p) count += *p == byte;
  return count;
}

}  // namespace orvela
