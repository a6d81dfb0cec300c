// The bytes of each character that code page 936 or 950 holds exactly (a round trip:
// the bytes decode to it and it encodes to them), for writing text in the code page.
#pragma once

#include <cstdint>
#include <vector>

#include "base/plain_array.h"

namespace orvela {

struct CodePageEncoding {
  // By BMP code point: a ByteTable entry (OneByte or TwoByteOut), 0 where the code
  // page lacks the character. No character above the BMP is held.
  // 0x10000 of them, made by the table's builder.
  PlainArray<std::uint32_t> encode;

  std::uint32_t Of(char32_t c) const { return c < 0x10000 ? encode[c] : 0; }
};

// Built at first use, thread-safe.
const CodePageEncoding& Cp936Encoding();
const CodePageEncoding& Cp950Encoding();

}  // namespace orvela
