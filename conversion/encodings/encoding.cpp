#include "conversion/encodings/encoding.h"

#include <array>

#include "base/ascii_case.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/codepage_encoding.h"
#include "conversion/encodings/utf8_chars.h"

namespace orvela {

namespace {
constexpr std::string_view kGbkAliases[] = {"gb2312", "gbk",   "gb18030",
                                            "x-gbk",  "cp936", "windows-936"};
constexpr std::string_view kBig5Aliases[] = {"big5", "big5-hkscs", "x-x-big5", "cp950",
                                             "windows-950"};
constexpr std::string_view kUtf8Aliases[] = {"utf-8", "utf8"};

// A double-byte code page: a lead byte followed by a byte that may end a pair is a pair;
// every other byte is a unit of its own.
template <const CodePageChars& (*kChars)()>
std::size_t CodePageUnit(const unsigned char* p, const unsigned char* end) {
  return kChars().UnitLength(p[0], p + 1 < end ? p[1] : 0);
}

// No trail byte of cp936 or cp950 lies below 0x40, and no dictionary key holds such a
// byte (keys are hanzi only): a text cut after one converts piece by piece as whole.
// UTF-8 keeps the same rule, which holds for it a fortiori.
std::size_t AfterLowByte(std::string_view text, std::size_t from) {
  for (std::size_t cut = text.size(); cut > from; --cut)
    if (static_cast<unsigned char>(text[cut - 1]) < 0x40) return cut;
  return from;
}

std::size_t Utf8Unit(const unsigned char* p, const unsigned char* end) {
  char32_t c;
  const unsigned n = DecodeUtf8(p, end, &c);
  return n ? n : 1;
}

constexpr Encoding kCp936{.id = "cp936",
                          .name = "GBK",
                          .declaredName = "gbk",
                          .aliases = kGbkAliases,
                          .mark = {},
                          .unicode = false,
                          .asciiCompatible = true,
                          .unitLength = CodePageUnit<Cp936Chars>,
                          .lastCut = AfterLowByte,
                          .chars = Cp936Chars,
                          .encoding = Cp936Encoding};
constexpr Encoding kCp950{.id = "cp950",
                          .name = "Big5",
                          .declaredName = "big5",
                          .aliases = kBig5Aliases,
                          .mark = {},
                          .unicode = false,
                          .asciiCompatible = true,
                          .unitLength = CodePageUnit<Cp950Chars>,
                          .lastCut = AfterLowByte,
                          .chars = Cp950Chars,
                          .encoding = Cp950Encoding};
constexpr Encoding kUtf8{.id = "utf8",
                         .name = "UTF-8",
                         .declaredName = "utf-8",
                         .aliases = kUtf8Aliases,
                         .mark = "\xEF\xBB\xBF",
                         .unicode = true,
                         .asciiCompatible = true,
                         .unitLength = Utf8Unit,
                         .lastCut = AfterLowByte,
                         .chars = nullptr,
                         .encoding = nullptr};

constexpr std::array<const Encoding*, 3> kEncodings = {&kCp936, &kCp950, &kUtf8};
}  // namespace

const Encoding& Cp936Descriptor() {
  return kCp936;
}
const Encoding& Cp950Descriptor() {
  return kCp950;
}
const Encoding& Utf8Descriptor() {
  return kUtf8;
}

std::span<const Encoding* const> Encodings() {
  return kEncodings;
}

const Encoding* EncodingByDeclaredName(std::string_view name) {
  for (const Encoding* encoding : kEncodings)
    for (std::string_view alias : encoding->aliases)
      if (EqualIgnoringAsciiCase(name, alias)) return encoding;
  return nullptr;
}

}  // namespace orvela
