// Big5-HKSCS and UTF-8 through the tables built from glibc's iconv once: a table
// look-up a unit, with a look at the next character after one that opens a pair of two.
#include <unicode/utf8.h>

#include <algorithm>

#include "conversion/encodings/big5hkscs_table.h"
#include "conversion/encodings/utf8_chars.h"
#include "conversion/transcode/unicode_transforms.h"

namespace orvela {

namespace {
void AppendChar(char32_t c, std::string& out) {
  unsigned char bytes[4];
  out.append(reinterpret_cast<char*>(bytes), EncodeUtf8(c, bytes));
}
}  // namespace

void AppendBig5HkscsToUtf8(std::string_view big5hkscs, std::string& out) {
  const Big5HkscsTable& table = Big5HkscsTables();
  auto p = reinterpret_cast<const unsigned char*>(big5hkscs.data());
  const auto end = p + big5hkscs.size();
  out.reserve(out.size() + 2 * big5hkscs.size());  // hanzi take three bytes for two
  while (p < end) {
    const unsigned b = p + 1 < end ? p[1] : 0;
    const Big5HkscsTable::Chars chars = table.decode[TwoBytes(p[0], b)];
    AppendChar(chars.first == kNoChar ? 0xFFFD : chars.first, out);
    if (chars.second != kNoChar) AppendChar(chars.second, out);
    p += table.UnitLength(p[0], b);
  }
}

bool Big5HkscsLacks(char32_t c) {
  return !Big5HkscsTables().Of(c);
}

bool AppendUtf8ToBig5Hkscs(std::string_view utf8, std::string& out) {
  const Big5HkscsTable& table = Big5HkscsTables();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::int32_t length = static_cast<std::int32_t>(utf8.size());
  out.reserve(out.size() + utf8.size());
  bool lacking = false;
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(p, i, length, c);
    if (c < 0) {
      out += '?';
      continue;
    }
    std::uint32_t entry = table.Of(static_cast<char32_t>(c));
    // A pair of two characters wins over the first one's own form.
    for (const Big5HkscsTable::Sequence& s : table.sequences) {
      if (s.first != static_cast<char32_t>(c) || i == length) continue;
      std::int32_t j = i;
      UChar32 next;
      U8_NEXT(p, j, length, next);
      if (next == static_cast<UChar32>(s.second)) {
        entry = s.entry;
        i = j;
        break;
      }
    }
    lacking |= !entry;
    out += entry ? OutBytes(entry) : "?";
  }
  return lacking;
}

}  // namespace orvela
