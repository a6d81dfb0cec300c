/*
 * Derives a map from BMP code point to output bytes for code pages 936 and 950. It walks the
 * decode table and keeps only the units that ICU, with best-fit fallback off, encodes their
 * character back to. The result is kept in the table cache under "encoding-" plus the converter
 * name, and the chars accessor is called only when that cache misses.
 */
#include "conversion/encodings/codepage_encoding.h"

#include <string>

#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/icu_codepage.h"
#include "conversion/encodings/table_cache.h"

namespace orvela {

namespace {
// From the decode table, keeping the units that ICU encodes their character back to:
// where several units read as one character, only its own bytes count.
CodePageEncoding Build(const CodePageChars& chars, const char* name) {
  CodePageEncoding e;
  e.encode.assign(0x10000, 0);
  IcuCodePage codepage(name);
  for (unsigned a = 0; a < 0x100; ++a)
    for (unsigned b = 0; b < 0x100; ++b) {
      const char32_t c = chars.decode[TwoBytes(a, b)];
      const unsigned length = chars.UnitLength(a, b);
      // kNoChar lies above 0x10000, so undefined units drop here too; a one-byte unit fills 256
      // decode slots and is taken once, at b == 0.
      if (c >= 0x10000 || (length == 1 && b > 0)) continue;
      const std::string bytes = length == 1
                                    ? std::string(1, static_cast<char>(a))
                                    : std::string{static_cast<char>(a), static_cast<char>(b)};
      if (codepage.Encode(c, false) != bytes) continue;
      e.encode[c] = length == 1 ? OneByte(a) : TwoByteOut(a, b);
    }
  return e;
}

CodePageEncoding Cached(const CodePageChars& (*chars)(), const char* name) {
  return CachedTable(
      std::string("encoding-") + name, "", [&] { return Build(chars(), name); },
      [](const CodePageEncoding& e, PlainWriter& out) { out.Put(e.encode); },
      [](PlainReader& in) -> std::optional<CodePageEncoding> {
        CodePageEncoding e;
        if (!in.Get(e.encode) || e.encode.size() != 0x10000) return std::nullopt;
        return e;
      });
}
}  // namespace

const CodePageEncoding& Cp936Encoding() {
  static const CodePageEncoding encoding = Cached(Cp936Chars, kCp936);
  return encoding;
}

const CodePageEncoding& Cp950Encoding() {
  static const CodePageEncoding encoding = Cached(Cp950Chars, kCp950);
  return encoding;
}

}  // namespace orvela
