// UTF-8 text as code points and back, through ICU: the form the reference chains take.
#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

namespace orvela::testing {

inline std::u32string Chars(std::string_view utf8) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  std::u32string out(static_cast<std::size_t>(u.countChar32()), U'\0');
  UErrorCode status = U_ZERO_ERROR;
  u.toUTF32(reinterpret_cast<UChar32*>(out.data()), static_cast<int32_t>(out.size()), status);
  return out;
}

inline std::string Utf8(std::u32string_view chars) {
  std::string out;
  icu::UnicodeString::fromUTF32(reinterpret_cast<const UChar32*>(chars.data()),
                                static_cast<int32_t>(chars.size()))
      .toUTF8String(out);
  return out;
}

}  // namespace orvela::testing
