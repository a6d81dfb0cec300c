// What each unit of GB18030 decodes to and each character encodes to: ICU's gb18030
// table, with every unit that code page 936 defines read as cp936 reads it, so that a
// GBK file reads the same as GBK and as GB18030.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/plain_array.h"
#include "conversion/encodings/codepage_chars.h"

namespace orvela {

// A four-byte form: bytes 0x81-0xFE, 0x30-0x39, 0x81-0xFE, 0x30-0x39, numbered in order
// from 0x81308130. The BMP characters that have no one- or two-byte form lie below
// kGb18030BmpForms; the supplementary ones run on in order of code point from
// kGb18030FirstSupplementary (0x90308130).
inline constexpr std::uint32_t kGb18030BmpForms = 39420;
inline constexpr std::uint32_t kGb18030FirstSupplementary = 189000;

inline std::uint32_t Gb18030FourByteIndex(const unsigned char* p) {
  return ((static_cast<std::uint32_t>(p[0] - 0x81) * 10 + (p[1] - 0x30)) * 126 + (p[2] - 0x81)) *
             10 +
         (p[3] - 0x30);
}

// Whether the bytes at p (before end) have the shape of a four-byte form.
inline bool IsGb18030FourByte(const unsigned char* p, const unsigned char* end) {
  auto lead = [](unsigned b) { return b >= 0x81 && b <= 0xFE; };
  auto digit = [](unsigned b) { return b >= 0x30 && b <= 0x39; };
  return end - p >= 4 && lead(p[0]) && digit(p[1]) && lead(p[2]) && digit(p[3]);
}

struct Gb18030Form {
  unsigned char bytes[4];
  std::uint8_t length;  // 0 when the character has no form
};

struct Gb18030Table {
  // The one- and two-byte units, cut as cp936 cuts them.
  CodePageChars units;
  // The character of each BMP four-byte form, by index; kNoChar when none.
  PlainArray<char32_t> fourByte;  // kGb18030BmpForms of them, made by the table's builder
  // The bytes of each BMP character.
  PlainArray<Gb18030Form> encode;  // 0x10000 of them, made by the table's builder

  // The character of the four-byte form at p; kNoChar when it is none.
  char32_t FourByteChar(const unsigned char* p) const;
  // The bytes of c, a Unicode scalar value.
  Gb18030Form Of(char32_t c) const;
};

// Built at first use, thread-safe.
const Gb18030Table& Gb18030Tables();

}  // namespace orvela
