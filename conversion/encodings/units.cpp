#include "conversion/encodings/units.h"

#include <unicode/utf16.h>

#include "conversion/encodings/big5hkscs_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/gb18030_table.h"
#include "conversion/encodings/utf16_units.h"
#include "conversion/encodings/utf8_chars.h"

namespace orvela {

namespace {
unsigned NextByte(const unsigned char* p, const unsigned char* end) {
  return p + 1 < end ? p[1] : 0;
}
}  // namespace

// A double-byte code page: a lead byte followed by a byte that may end a pair is a pair;
// every other byte is a unit of its own.
std::size_t Cp936Unit(const unsigned char* p, const unsigned char* end) {
  return Cp936Chars().UnitLength(p[0], NextByte(p, end));
}

std::size_t Cp950Unit(const unsigned char* p, const unsigned char* end) {
  return Cp950Chars().UnitLength(p[0], NextByte(p, end));
}

std::size_t Big5HkscsUnit(const unsigned char* p, const unsigned char* end) {
  return Big5HkscsTables().UnitLength(p[0], NextByte(p, end));
}

// A well-formed character, or each byte of an ill-formed sequence alone.
std::size_t Utf8Unit(const unsigned char* p, const unsigned char* end) {
  char32_t c;
  const unsigned n = DecodeUtf8(p, end, &c);
  return n ? n : 1;
}

// A four-byte form, whatever it stands for; else as cp936 cuts.
std::size_t Gb18030Unit(const unsigned char* p, const unsigned char* end) {
  if (IsGb18030FourByte(p, end)) return 4;
  return Gb18030Tables().units.UnitLength(p[0], NextByte(p, end));
}

// A surrogate pair, or one code unit (a lone surrogate too), or a last odd byte.
template <std::endian kOrder>
std::size_t Utf16Unit(const unsigned char* p, const unsigned char* end) {
  if (end - p < 2) return 1;
  if (end - p >= 4 && U16_IS_LEAD(LoadUtf16<kOrder>(p)) && U16_IS_TRAIL(LoadUtf16<kOrder>(p + 2)))
    return 4;
  return 2;
}
template std::size_t Utf16Unit<std::endian::little>(const unsigned char*, const unsigned char*);
template std::size_t Utf16Unit<std::endian::big>(const unsigned char*, const unsigned char*);

// No dictionary key holds such a byte either (keys are hanzi only), so a text cut there
// converts piece by piece as whole.
template <unsigned kLimit>
std::size_t AfterByteBelow(std::string_view text, std::size_t from) {
  for (std::size_t cut = text.size(); cut > from; --cut)
    if (const auto byte = static_cast<unsigned char>(text[cut - 1]); byte < kLimit && byte != '-')
      return cut;
  return from;
}
template std::size_t AfterByteBelow<0x30>(std::string_view, std::size_t);
template std::size_t AfterByteBelow<0x40>(std::string_view, std::size_t);

// Text begins at a unit, so even offsets are unit boundaries unless they split a
// surrogate pair, which a unit below 0x40 never ends.
template <std::endian kOrder>
std::size_t AfterUtf16UnitBelow0x40(std::string_view text, std::size_t from) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t cut = text.size() & ~std::size_t{1}; cut > from; cut -= 2)
    if (const std::uint16_t unit = LoadUtf16<kOrder>(p + cut - 2); unit < 0x40 && unit != '-')
      return cut;
  return from;
}
template std::size_t AfterUtf16UnitBelow0x40<std::endian::little>(std::string_view, std::size_t);
template std::size_t AfterUtf16UnitBelow0x40<std::endian::big>(std::string_view, std::size_t);

bool Utf8MayBeOperator(const unsigned char* p, const unsigned char* end) {
  return end - p >= 3 && p[0] == 0xE2 && p[1] == 0xBF && p[2] >= 0xB0;
}

// A98A-A995 hold U+2FF0-U+2FFB, 81 39 A3 32-35 the rest.
bool Gb18030MayBeOperator(const unsigned char* p, const unsigned char* end) {
  if (end - p >= 2 && p[0] == 0xA9 && p[1] >= 0x8A && p[1] <= 0x95) return true;
  return end - p >= 4 && p[0] == 0x81 && p[1] == 0x39 && p[2] == 0xA3 && p[3] >= 0x32 &&
         p[3] <= 0x35;
}

template <std::endian kOrder>
bool Utf16MayBeOperator(const unsigned char* p, const unsigned char* end) {
  return end - p >= 2 && (LoadUtf16<kOrder>(p) & 0xFFF0) == 0x2FF0;
}
template bool Utf16MayBeOperator<std::endian::little>(const unsigned char*, const unsigned char*);
template bool Utf16MayBeOperator<std::endian::big>(const unsigned char*, const unsigned char*);

}  // namespace orvela
