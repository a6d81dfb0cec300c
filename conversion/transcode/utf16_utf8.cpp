// UTF-16 and UTF-8 a character at a time, with ICU's UTF-8 and UTF-16 macros.
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <bit>

#include "conversion/encodings/utf16_units.h"
#include "conversion/encodings/utf8_chars.h"
#include "conversion/transcode/unicode_transforms.h"

namespace orvela {

namespace {
template <std::endian kOrder>
void Decode(std::string_view utf16, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf16.data());
  const std::size_t n = utf16.size();
  out.reserve(out.size() + n + n / 2);  // three bytes for two at most
  unsigned char bytes[4];
  for (std::size_t i = 0; i < n;) {
    // Starting at U+FFFD, every path that sets no character writes one replacement: a last odd
    // byte, a lone trail surrogate, or a lead surrogate not followed by a trail.
    char32_t c = 0xFFFD;
    if (n - i < 2) {
      ++i;
    } else {
      const char16_t unit = LoadUtf16<kOrder>(p + i);
      i += 2;
      if (!U16_IS_SURROGATE(unit)) {
        c = unit;
      } else if (U16_IS_SURROGATE_LEAD(unit) && n - i >= 2 &&
                 U16_IS_TRAIL(LoadUtf16<kOrder>(p + i))) {
        // A lead and trail combine into one code point, for example D83D DE00 into U+1F600, which
        // takes four UTF-8 bytes; a lead without its trail consumes only its own two bytes, so the
        // next unit is read afresh.
        c = U16_GET_SUPPLEMENTARY(unit, LoadUtf16<kOrder>(p + i));
        i += 2;
      }
    }
    out.append(reinterpret_cast<char*>(bytes), EncodeUtf8(c, bytes));
  }
}

template <std::endian kOrder>
void Encode(std::string_view utf8, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::int32_t length = static_cast<std::int32_t>(utf8.size());
  // Two output bytes per input byte is an upper bound: one UTF-8 byte gives one unit, and four
  // bytes give at most two.
  out.reserve(out.size() + 2 * utf8.size());
  unsigned char bytes[4];
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(p, i, length, c);
    // An invalid sequence, already stepped over by U8_NEXT, becomes a single "?" unit.
    if (c < 0) c = '?';
    char16_t units[2];
    std::int32_t k = 0;
    // k ends as 1 for a BMP character or 2 for a surrogate pair, and units has room for both.
    U16_APPEND_UNSAFE(units, k, c);
    for (std::int32_t u = 0; u < k; ++u) {
      StoreUtf16<kOrder>(units[u], bytes);
      out.append(reinterpret_cast<char*>(bytes), 2);
    }
  }
}
}  // namespace

void AppendUtf16LeToUtf8(std::string_view utf16, std::string& out) {
  Decode<std::endian::little>(utf16, out);
}
void AppendUtf16BeToUtf8(std::string_view utf16, std::string& out) {
  Decode<std::endian::big>(utf16, out);
}
void AppendUtf8ToUtf16Le(std::string_view utf8, std::string& out) {
  Encode<std::endian::little>(utf8, out);
}
void AppendUtf8ToUtf16Be(std::string_view utf8, std::string& out) {
  Encode<std::endian::big>(utf8, out);
}

}  // namespace orvela
