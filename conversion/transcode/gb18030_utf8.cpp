// GB18030 and UTF-8 through the tables built from ICU once: a table look-up a unit.
#include <unicode/utf8.h>

#include "conversion/encodings/gb18030_table.h"
#include "conversion/encodings/utf8_chars.h"
#include "conversion/transcode/unicode_transforms.h"

namespace orvela {

void AppendGb18030ToUtf8(std::string_view gb18030, std::string& out) {
  const Gb18030Table& table = Gb18030Tables();
  auto p = reinterpret_cast<const unsigned char*>(gb18030.data());
  const auto end = p + gb18030.size();
  out.reserve(out.size() + 2 * gb18030.size());  // at most three bytes for two, or one
  unsigned char bytes[4];
  while (p < end) {
    if (*p < 0x80) {
      out += static_cast<char>(*p++);
      continue;
    }
    char32_t c;
    // Four-byte sequences are tested first; any other unit is looked up with a second byte of 0 at
    // the end of the text, and UnitLength gives how many bytes the unit took.
    if (IsGb18030FourByte(p, end)) {
      c = table.FourByteChar(p);
      p += 4;
    } else {
      const unsigned b = p + 1 < end ? p[1] : 0;
      c = table.units.decode[TwoBytes(p[0], b)];
      p += table.units.UnitLength(p[0], b);
    }
    // A unit the table decodes to kNoChar becomes U+FFFD, so decoding never fails; EncodeUtf8
    // returns the count of bytes it put in bytes.
    out.append(reinterpret_cast<char*>(bytes), EncodeUtf8(c == kNoChar ? 0xFFFD : c, bytes));
  }
}

void AppendUtf8ToGb18030(std::string_view utf8, std::string& out) {
  const Gb18030Table& table = Gb18030Tables();
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::int32_t length = static_cast<std::int32_t>(utf8.size());
  out.reserve(out.size() + utf8.size());  // hanzi take two bytes for three
  for (std::int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(p, i, length, c);
    // U8_NEXT has already stepped i past the invalid sequence, so each such sequence yields a
    // single "?".
    if (c < 0) {
      out += '?';
      continue;
    }
    const Gb18030Form form = table.Of(static_cast<char32_t>(c));
    // A length of 0 means the table holds no GB18030 form for c.
    if (form.length == 0) {
      out += '?';
      continue;
    }
    out.append(reinterpret_cast<const char*>(form.bytes), form.length);
  }
}

}  // namespace orvela
