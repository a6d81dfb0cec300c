// UTF-16 code units in either byte order, shared by the unit cut and the transforms.
#pragma once

#include <bit>
#include <cstdint>

namespace orvela {

template <std::endian kOrder>
char16_t LoadUtf16(const unsigned char* p) {
  return static_cast<char16_t>(kOrder == std::endian::big ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

template <std::endian kOrder>
void StoreUtf16(char16_t unit, unsigned char* w) {
  const auto high = static_cast<unsigned char>(unit >> 8), low = static_cast<unsigned char>(unit);
  w[0] = kOrder == std::endian::big ? high : low;
  w[1] = kOrder == std::endian::big ? low : high;
}

}  // namespace orvela
