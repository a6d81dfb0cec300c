#include "conversion/detect/text_evidence.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <vector>

#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/table_cache.h"

namespace orvela {

namespace {
// The punctuation Chinese text is written with, in either script: the ideographic
// space and marks, quotes, brackets, dashes, dots and the full-width forms of ASCII; and
// the signs of Latin-1 (no-break space, degree, plus-minus, times) that both code pages
// and any text may hold; numbers and box drawing.
bool ChinesePunctuation(char32_t c) {
  if ((c >= 0xA0 && c <= 0xBF) || c == 0xD7 || c == 0xF7) return true;
  // Roman and circled numbers, box drawing: tables and lists in either code page.
  if ((c >= 0x2160 && c <= 0x217F) || (c >= 0x2460 && c <= 0x24FF) || (c >= 0x2500 && c <= 0x257F))
    return true;
  switch (c) {
    case 0x00B7:
    case 0x2014:
    case 0x2018:
    case 0x2019:
    case 0x201C:
    case 0x201D:
    case 0x2026:
    case 0x2027:
    case 0x3000:
    case 0x3001:
    case 0x3002:
      return true;
    default:
      return (c >= 0x3008 && c <= 0x3011) || (c >= 0xFF01 && c <= 0xFF5E);
  }
}

// Per BMP character, its class bits; built once from the code pages' own tables.
PlainArray<std::uint8_t> BuildClasses() {
  PlainArray<std::uint8_t> bits(0x10000, 0);
  auto add = [&](const CodePageChars& chars, unsigned from, unsigned to, unsigned lowTrail,
                 std::uint8_t bit) {
    for (unsigned code = from; code <= to; ++code) {
      if ((code & 0xFF) < lowTrail) continue;
      const char32_t c = chars.decode[TwoBytes(code >> 8, code & 0xFF)];
      if (c < 0x10000) bits[c] |= bit;
    }
  };
  // GB2312's first level: the 3755 hanzi of most use, rows 0xB0-0xD7.
  add(Cp936Chars(), 0xB0A1, 0xD7F9, 0xA1, kSimplifiedBit);
  // Big5's common hanzi, 0xA440-0xC67E: 5401 by frequency of use.
  add(Cp950Chars(), 0xA440, 0xC67E, 0x40, kTraditionalBit);
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (ChinesePunctuation(c)) bits[c] |= kSimplifiedBit | kTraditionalBit;
    const std::int8_t type = u_charType(static_cast<UChar32>(c));
    if (type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR || type == U_CONTROL_CHAR ||
        type == U_SURROGATE || c == 0xFFFD || u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT))
      bits[c] = kImplausibleBit;
  }
  return bits;
}

const PlainArray<std::uint8_t>& Classes() {
  static const PlainArray<std::uint8_t> classes = CachedTable(
      "classes", "", BuildClasses,
      [](const PlainArray<std::uint8_t>& bits, PlainWriter& out) { out.Put(bits); },
      [](PlainReader& in) -> std::optional<PlainArray<std::uint8_t>> {
        PlainArray<std::uint8_t> bits;
        if (!in.Get(bits) || bits.size() != 0x10000) return std::nullopt;
        return bits;
      });
  return classes;
}
}  // namespace

unsigned CharacterClass(char32_t c) {
  // Text holds tabs, line and page breaks, and the escapes of terminal colours; no other
  // control, least of all a zero byte.
  if (c < 0x20)
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1B
               ? 0
               : kImplausibleBit;
  if (c < 0x80) return c == 0x7F ? kImplausibleBit : 0;
  if (c < 0x10000) return Classes()[c];
  const std::int8_t type = u_charType(static_cast<UChar32>(c));
  const bool implausible =
      type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR ||
      u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_NONCHARACTER_CODE_POINT);
  return implausible ? kImplausibleBit : 0;
}

void TextEvidence::Add(char32_t c, bool besideAsciiLetter) {
  unsigned bits = CharacterClass(c);
  run = c == last ? run + 1 : 1;
  last = c;
  if (c < 0x80) {
    implausible += (bits & kImplausibleBit) != 0;
    return;
  }
  const bool hanzi = (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF);
  if (hanzi && run >= 3) bits &= ~(kSimplifiedBit | kTraditionalBit);
  if (besideAsciiLetter && c < 0x800 && u_isalpha(static_cast<UChar32>(c)))
    bits |= kSimplifiedBit | kTraditionalBit;
  ++chars;
  simplified += (bits & kSimplifiedBit) != 0;
  traditional += (bits & kTraditionalBit) != 0;
  implausible += (bits & kImplausibleBit) != 0;
}

void TextEvidence::Add(const TextEvidence& more) {
  last = more.last;
  run = more.run;
  chars += more.chars;
  simplified += more.simplified;
  traditional += more.traditional;
  implausible += more.implausible;
}

namespace {
// Real text reads as nearly all common characters of its script. A reading wins over
// another when the other holds several times as many rare characters, and a few at
// least, however short the text: the count, not the share, is the evidence, so a few
// characters both readings take as common (a table's lines) weigh nothing either way.
constexpr double kRealAtLeast = 0.75;
constexpr long kRareTimes = 3;
constexpr long kRareLeadAtLeast = 2;
// When the other reading cannot be text at all, this one need only look like text.
constexpr double kAloneAtLeast = 0.5;

bool Beats(const TextEvidence& a, const TextEvidence& b) {
  if (a.implausible > 0) return false;
  if (b.implausible > 0) return a.Fit() >= kAloneAtLeast;
  return a.Fit() >= kRealAtLeast && b.Rare() >= kRareLeadAtLeast + kRareTimes * a.Rare();
}
}  // namespace

bool LooksReal(const TextEvidence& reading) {
  return reading.implausible == 0 && reading.chars > 0 && reading.Fit() >= kRealAtLeast;
}

Clearer ClearerReading(const TextEvidence& first, const TextEvidence& second) {
  if (Beats(first, second)) return Clearer::kFirst;
  if (Beats(second, first)) return Clearer::kSecond;
  return Clearer::kNeither;
}

}  // namespace orvela
