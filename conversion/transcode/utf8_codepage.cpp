// Table-driven, as the code-page transforms are: one entry a unit or character, built
// from the same decode tables, so the code pages match those transforms exactly.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <unicode/utf8.h>

#include "base/output_room.h"
#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/codepage_encoding.h"
#include "conversion/encodings/table_cache.h"
#include "conversion/transcode/utf8_codepage.h"

namespace orvela {

namespace {
// A unit's UTF-8 bytes (at most three: both code pages lie in the BMP), how many of them
// count, and whether the unit is a pair.
struct Utf8Unit {
  char bytes[3];
  std::uint8_t info;  // bits 0-1 the length, bit 2 a pair
};
static_assert(sizeof(Utf8Unit) == 4);
constexpr std::uint8_t kPair = 4;

PlainArray<Utf8Unit> DecodeTable(const CodePageChars& chars) {
  PlainArray<Utf8Unit> table(0x10000);
  for (unsigned a = 0; a < 0x100; ++a)
    for (unsigned b = 0; b < 0x100; ++b) {
      const std::uint16_t index = TwoBytes(a, b);
      char32_t c = chars.decode[index];
      if (c == kNoChar || c >= 0x10000) c = 0xFFFD;
      Utf8Unit& u = table[index];
      std::int32_t n = 0;
      auto* bytes = reinterpret_cast<std::uint8_t*>(u.bytes);
      U8_APPEND_UNSAFE(bytes, n, c);
      u.info = static_cast<std::uint8_t>(n | (chars.UnitLength(a, b) == 2 ? kPair : 0));
    }
  return table;
}

// Copies the eight bytes at p (the output has room for them) and steps past those below
// 0x80 before the first that is not.
inline void CopyAscii(const unsigned char*& p, unsigned char*& w) {
  std::uint64_t eight;
  std::memcpy(&eight, p, 8);
  std::memcpy(w, &eight, 8);
  const unsigned ascii = LeadingAscii(eight);
  p += ascii;
  w += ascii;
}

void Decode(const PlainArray<Utf8Unit>& table, std::string_view text, std::string& out) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  // At most three bytes a byte (a lone lead byte becomes U+FFFD); a step writes at most
  // sixteen, an eight-byte copy and four-byte writes reaching past what counts.
  OutputRoom room(out, 3 * text.size() + 16, 16);
  unsigned char* w = room.At();
  const Utf8Unit* units = table.data();
  while (p < end) {
    room.Ensure(w);
    if (*p < 0x80 && end - p >= 8) {
      CopyAscii(p, w);
      continue;
    }
    if (end - p >= 8) {
      // Mostly double-byte text: four units at once when all four are pairs.
      const Utf8Unit u0 = units[LoadTwoBytes(p)], u1 = units[LoadTwoBytes(p + 2)],
                     u2 = units[LoadTwoBytes(p + 4)], u3 = units[LoadTwoBytes(p + 6)];
      if (u0.info & u1.info & u2.info & u3.info & kPair) {
        std::memcpy(w, &u0, 4);
        w += u0.info & 3;
        std::memcpy(w, &u1, 4);
        w += u1.info & 3;
        std::memcpy(w, &u2, 4);
        w += u2.info & 3;
        std::memcpy(w, &u3, 4);
        w += u3.info & 3;
        p += 8;
        continue;
      }
    }
    const Utf8Unit u = units[TwoBytes(p[0], p + 1 < end ? p[1] : 0)];
    std::memcpy(w, &u, 4);
    w += u.info & 3;
    p += u.info & kPair ? 2 : 1;
  }
  room.Finish(w);
}

PlainArray<Utf8Unit> CachedDecodeTable(const char* name, const CodePageChars& (*chars)()) {
  return CachedTable(
      name, "", [&] { return DecodeTable(chars()); },
      [](const PlainArray<Utf8Unit>& table, PlainWriter& out) { out.Put(table); },
      [](PlainReader& in) -> std::optional<PlainArray<Utf8Unit>> {
        PlainArray<Utf8Unit> table;
        if (!in.Get(table) || table.size() != 0x10000) return std::nullopt;
        return table;
      });
}

const PlainArray<Utf8Unit>& GbkDecode() {
  static const PlainArray<Utf8Unit> table = CachedDecodeTable("gbk2utf8", Cp936Chars);
  return table;
}

const PlainArray<Utf8Unit>& Big5Decode() {
  static const PlainArray<Utf8Unit> table = CachedDecodeTable("big52utf8", Cp950Chars);
  return table;
}

inline void Put(unsigned char*& w, std::uint32_t entry) {
  const std::uint16_t bytes = static_cast<std::uint16_t>(entry);
  std::memcpy(w, &bytes, 2);
  w += entry >> 24;
}

}  // namespace

bool AppendUtf8ToCodePage(const CodePageEncoding& encoding, std::string_view text,
                          std::string& out) {
  auto p = reinterpret_cast<const unsigned char*>(text.data());
  const auto end = p + text.size();
  // Never longer than the UTF-8: two bytes at most for two or more; a step writes at
  // most eight.
  OutputRoom room(out, text.size() + 16, 8);
  unsigned char* w = room.At();
  const std::uint32_t* enc = encoding.encode.data();
  constexpr std::uint32_t kQuestion = OneByte('?');
  bool lacking = false;  // a character the code page lacks (or an invalid sequence)
  while (p < end) {
    room.Ensure(w);
    if (*p < 0x80) {
      if (end - p >= 8) {
        CopyAscii(p, w);
      } else {
        *w++ = *p++;
      }
      continue;
    }
    // Hanzi take three bytes: decoded inline, the rest through ICU's decoder.
    if ((p[0] & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
      const char32_t c = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
      if (c >= 0x800 && (c & 0xF800) != 0xD800) {
        const std::uint32_t e = enc[c];
        lacking |= !e;
        Put(w, e ? e : kQuestion);
        p += 3;
        continue;
      }
    }
    std::int32_t k = 0;
    UChar32 c;
    U8_NEXT(p, k, static_cast<std::int32_t>(std::min<std::ptrdiff_t>(end - p, 4)), c);
    const std::uint32_t e = c >= 0 ? encoding.Of(static_cast<char32_t>(c)) : 0;
    lacking |= !e;
    Put(w, e ? e : kQuestion);
    p += k;
  }
  room.Finish(w);
  return lacking;
}

void AppendGbkToUtf8(std::string_view gbk, std::string& out) {
  Decode(GbkDecode(), gbk, out);
}

void AppendBig5ToUtf8(std::string_view big5, std::string& out) {
  Decode(Big5Decode(), big5, out);
}

void AppendUtf8ToGbk(std::string_view utf8, std::string& out) {
  AppendUtf8ToCodePage(Cp936Encoding(), utf8, out);
}

void AppendUtf8ToBig5(std::string_view utf8, std::string& out) {
  AppendUtf8ToCodePage(Cp950Encoding(), utf8, out);
}

}  // namespace orvela
