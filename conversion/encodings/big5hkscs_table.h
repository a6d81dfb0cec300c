// What each unit of Big5-HKSCS (HKSCS-2008) decodes to and each character encodes to,
// as glibc's iconv converter BIG5-HKSCS has them. A few pairs stand for two characters
// (a letter and a combining mark) and are written back from those two.
#pragma once

#include <cstdint>
#include <vector>

#include "base/plain_array.h"
#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"

namespace orvela {

struct Big5HkscsTable {
  std::uint8_t kind[256] = {};  // kOpensPair and kEndsPair, as in ByteTable
  // The characters of the unit that begins with byte a, followed by byte b (0 after the
  // last byte), at decode[TwoBytes(a, b)]: the first kNoChar when the unit is none, the
  // second kNoChar unless the unit stands for two.
  struct Chars {
    char32_t first = kNoChar, second = kNoChar;
  };
  PlainArray<Chars> decode;  // 65536 of them, made by the table's builder

  // The bytes of each character that has a form of its own, as a ByteTable entry
  // (OneByte or TwoByteOut), by code point; 0 for the others, and past the last.
  PlainArray<std::uint32_t> encode;
  // The pairs that stand for two characters.
  struct Sequence {
    char32_t first, second;
    std::uint32_t entry;
  };
  PlainArray<Sequence> sequences;

  unsigned UnitLength(unsigned a, unsigned b) const { return 1 + (kind[a] & kind[b] >> 1 & 1); }
  // The entry of c, 0 when the encoding lacks it.
  std::uint32_t Of(char32_t c) const { return c < encode.size() ? encode[c] : 0; }
};

// Built at first use, thread-safe. Throws Error when glibc lacks the converter.
const Big5HkscsTable& Big5HkscsTables();

}  // namespace orvela
