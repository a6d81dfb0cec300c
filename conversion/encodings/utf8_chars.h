// Reading and writing UTF-8 one character at a time, without ICU: the phrase engine
// decodes on its hot paths.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orvela {

// Eight bytes at p as one number whose lowest byte is p[0].
inline std::uint64_t LoadLittle64(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// The length of the well-formed UTF-8 character at p (before end) and, through c, the
// character; 0 when the bytes at p begin none. Surrogates, overlong forms and values
// past U+10FFFF are ill-formed, as ICU's U8_NEXT has it.
inline unsigned DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t* c) {
  const unsigned b0 = p[0];
  if (b0 < 0x80) {
    *c = b0;
    return 1;
  }
  const std::ptrdiff_t left = end - p;
  auto trail = [&](std::ptrdiff_t i) { return left > i && (p[i] & 0xC0) == 0x80; };
  if (b0 < 0xC2) return 0;
  if (b0 < 0xE0) {
    if (!trail(1)) return 0;
    *c = (b0 & 0x1Fu) << 6 | (p[1] & 0x3Fu);
    return 2;
  }
  if (b0 < 0xF0) {
    if (!trail(1) || !trail(2)) return 0;
    const char32_t v = (b0 & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
    if (v < 0x800 || (v & 0xF800) == 0xD800) return 0;
    *c = v;
    return 3;
  }
  if (b0 < 0xF5) {
    if (!trail(1) || !trail(2) || !trail(3)) return 0;
    const char32_t v =
        (b0 & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
    if (v < 0x10000 || v > 0x10FFFF) return 0;
    *c = v;
    return 4;
  }
  return 0;
}

// Writes the UTF-8 bytes of c (a character, not a surrogate) to w; returns how many.
inline unsigned EncodeUtf8(char32_t c, unsigned char* w) {
  if (c < 0x80) {
    w[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    w[0] = static_cast<unsigned char>(0xC0 | c >> 6);
    w[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    w[0] = static_cast<unsigned char>(0xE0 | c >> 12);
    w[1] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
    w[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  w[0] = static_cast<unsigned char>(0xF0 | c >> 18);
  w[1] = static_cast<unsigned char>(0x80 | (c >> 12 & 0x3F));
  w[2] = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
  w[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

inline void AppendUtf8(std::u32string_view text, std::string& out) {
  unsigned char bytes[4];
  for (char32_t c : text) out.append(reinterpret_cast<char*>(bytes), EncodeUtf8(c, bytes));
}

}  // namespace orvela
