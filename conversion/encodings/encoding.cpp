/*
 * Defines the seven encoding descriptors as constexpr objects with static storage, hands them out
 * by reference and looks one up by a declared charset name. Because Encoding compares by address,
 * each accessor must return the one object defined here and never a copy. The descriptors only
 * point at functions and tables defined elsewhere; the cp936 and cp950 table accessors build or
 * load their tables at their first call, not here.
 */
#include "conversion/encodings/encoding.h"

#include <array>

#include "base/ascii_case.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/codepage_encoding.h"
#include "conversion/encodings/units.h"

namespace orvela {

namespace {
// EncodingByDeclaredName searches these lists in kEncodings order, so a name listed under two
// descriptors would resolve to the earlier one.
constexpr std::string_view kGbkAliases[] = {"gb2312", "gbk", "x-gbk", "cp936", "windows-936"};
constexpr std::string_view kBig5Aliases[] = {"big5", "x-x-big5", "cp950", "windows-950"};
constexpr std::string_view kUtf8Aliases[] = {"utf-8", "utf8"};
constexpr std::string_view kGb18030Aliases[] = {"gb18030"};
constexpr std::string_view kBig5HkscsAliases[] = {"big5-hkscs"};
// Plain "utf-16" and "ucs-2" resolve to the little-endian descriptor; only "utf-16be" gives
// big-endian.
constexpr std::string_view kUtf16LeAliases[] = {"utf-16le", "utf-16", "ucs-2"};
constexpr std::string_view kUtf16BeAliases[] = {"utf-16be"};

// No trail byte of cp936, cp950 or Big5-HKSCS lies below 0x40; UTF-8 keeps the same
// rule, which holds for it a fortiori. In GB18030 the digits 0x30-0x39 are the second and
// fourth bytes of four-byte forms. Of these, only UTF-8, GB18030 and UTF-16 hold the
// ideographic description operators (cp936's A98A-A995 are private-use characters).
constexpr Encoding kCp936{.id = "cp936",
                          .name = "GBK",
                          .declaredName = "gbk",
                          .aliases = kGbkAliases,
                          .family = "GB",
                          .mark = {},
                          .unicode = false,
                          .asciiCompatible = true,
                          .unitLength = Cp936Unit,
                          .lastCut = AfterByteBelow<0x40>,
                          .chars = Cp936Chars,
                          .encoding = Cp936Encoding,
                          .fuller = nullptr};
// fuller points at the Big5-HKSCS accessor, a function, so it is followed at run time and cp950
// needs no ordering against kBig5Hkscs below.
constexpr Encoding kCp950{.id = "cp950",
                          .name = "Big5",
                          .declaredName = "big5",
                          .aliases = kBig5Aliases,
                          .family = "Big5",
                          .mark = {},
                          .unicode = false,
                          .asciiCompatible = true,
                          .unitLength = Cp950Unit,
                          .lastCut = AfterByteBelow<0x40>,
                          .chars = Cp950Chars,
                          .encoding = Cp950Encoding,
                          .fuller = Big5HkscsDescriptor};
constexpr Encoding kUtf8{.id = "utf8",
                         .name = "UTF-8",
                         .declaredName = "utf-8",
                         .aliases = kUtf8Aliases,
                         .family = "UTF-8",
                         .mark = "\xEF\xBB\xBF",
                         .unicode = true,
                         .asciiCompatible = true,
                         .unitLength = Utf8Unit,
                         .lastCut = OutsideSequences<AfterByteBelow<0x40>, Utf8MayBeOperator>,
                         .chars = nullptr,
                         .encoding = nullptr,
                         .fuller = nullptr};
// asciiCompatible stays true although digits occur inside four-byte forms: the header's rule
// excludes only bytes below 0x30 and ':' to '?', and GB18030 places none of those inside a unit.
constexpr Encoding kGb18030{.id = "gb18030",
                            .name = "GB18030",
                            .declaredName = "gb18030",
                            .aliases = kGb18030Aliases,
                            .family = "GB",
                            .mark = "\x84\x31\x95\x33",  // U+FEFF
                            .unicode = true,
                            .asciiCompatible = true,
                            .unitLength = Gb18030Unit,
                            .lastCut = OutsideSequences<AfterByteBelow<0x30>, Gb18030MayBeOperator>,
                            .chars = nullptr,
                            .encoding = nullptr,
                            .fuller = nullptr};
// Big5-HKSCS has no chars or encoding tables here and no fuller encoding of its own; it is the
// encoding that cp950's fuller names.
constexpr Encoding kBig5Hkscs{.id = "big5hkscs",
                              .name = "Big5-HKSCS",
                              .declaredName = "big5-hkscs",
                              .aliases = kBig5HkscsAliases,
                              .family = "Big5",
                              .mark = {},
                              .unicode = false,
                              .asciiCompatible = true,
                              .unitLength = Big5HkscsUnit,
                              .lastCut = AfterByteBelow<0x40>,
                              .chars = nullptr,
                              .encoding = nullptr,
                              .fuller = nullptr};
// markWritten is set only here and in kUtf16Be, so of the encodings that have a mark, only UTF-16
// files made by conversion begin with one; UTF-8 and GB18030 keep the default, false.
constexpr Encoding kUtf16Le{
    .id = "utf16le",
    .name = "UTF-16LE",
    .declaredName = "utf-16le",
    .aliases = kUtf16LeAliases,
    .family = "UTF-16LE",
    .mark = "\xFF\xFE",
    .markWritten = true,
    .unicode = true,
    .asciiCompatible = false,
    .unitLength = Utf16Unit<std::endian::little>,
    .lastCut = OutsideSequences<AfterUtf16UnitBelow0x40<std::endian::little>,
                                Utf16MayBeOperator<std::endian::little>>,
    .chars = nullptr,
    .encoding = nullptr,
    .fuller = nullptr};
constexpr Encoding kUtf16Be{.id = "utf16be",
                            .name = "UTF-16BE",
                            .declaredName = "utf-16be",
                            .aliases = kUtf16BeAliases,
                            .family = "UTF-16BE",
                            .mark = "\xFE\xFF",
                            .markWritten = true,
                            .unicode = true,
                            .asciiCompatible = false,
                            .unitLength = Utf16Unit<std::endian::big>,
                            .lastCut = OutsideSequences<AfterUtf16UnitBelow0x40<std::endian::big>,
                                                        Utf16MayBeOperator<std::endian::big>>,
                            .chars = nullptr,
                            .encoding = nullptr,
                            .fuller = nullptr};

// The declared size must equal the number of entries listed, because a shorter list would leave
// null pointers that EncodingByDeclaredName dereferences. This order is also the order that
// Encodings() reports.
constexpr std::array<const Encoding*, 7> kEncodings = {&kCp936,     &kCp950,   &kUtf8,   &kGb18030,
                                                       &kBig5Hkscs, &kUtf16Le, &kUtf16Be};
}  // namespace

// Each accessor returns the single static object, which operator== relies on, since it compares
// addresses.
const Encoding& Cp936Descriptor() {
  return kCp936;
}
const Encoding& Cp950Descriptor() {
  return kCp950;
}
const Encoding& Utf8Descriptor() {
  return kUtf8;
}
const Encoding& Gb18030Descriptor() {
  return kGb18030;
}
const Encoding& Big5HkscsDescriptor() {
  return kBig5Hkscs;
}
const Encoding& Utf16LeDescriptor() {
  return kUtf16Le;
}
const Encoding& Utf16BeDescriptor() {
  return kUtf16Be;
}

// The span views a namespace-scope array, so it stays valid for the whole run.
std::span<const Encoding* const> Encodings() {
  return kEncodings;
}

// A linear scan over the seven descriptors: "CP950" matches kCp950 through "cp950", while an
// unknown or empty name matches no alias and gives nullptr.
const Encoding* EncodingByDeclaredName(std::string_view name) {
  for (const Encoding* encoding : kEncodings)
    for (std::string_view alias : encoding->aliases)
      if (EqualIgnoringAsciiCase(name, alias)) return encoding;
  return nullptr;
}

}  // namespace orvela
