// Helpers for the tests of the encodings added beside GBK, Big5 and UTF-8: a text
// through a transform, every Unicode scalar value, and the references (ICU, glibc).
#pragma once

#include <iconv.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/encodings/encoding.h"
#include "conversion/transcode/transcoder.h"

namespace orvela::testing {

inline std::string Convert(const Encoding& from, const Encoding& to, std::string_view text) {
  std::string out;
  TranscodeStep(from, to).append(text, out);
  return out;
}

inline std::string Utf8Of(char32_t c) {
  char bytes[4];
  std::int32_t n = 0;
  U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(bytes), n, c);
  return std::string(bytes, static_cast<std::size_t>(n));
}

// Every Unicode scalar value in order, as UTF-8, from `first` to `last`.
inline std::string ScalarValues(char32_t first = 0, char32_t last = 0x10FFFF) {
  std::string all;
  for (char32_t c = first; c <= last; ++c)
    if (c < 0xD800 || c > 0xDFFF) all += Utf8Of(c);
  return all;
}

// ICU's converter `name` over the whole text, stopping at nothing: nullopt when a
// character has no form or the bytes are invalid.
inline std::optional<std::string> Icu(const char* to, const char* from, std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(text.size() * 4 + 16, '\0');
  UConverter* target = ucnv_open(to, &status);
  UConverter* source = ucnv_open(from, &status);
  ucnv_setFromUCallBack(target, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setToUCallBack(source, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  char* w = out.data();
  const char* r = text.data();
  ucnv_convertEx(target, source, &w, out.data() + out.size(), &r, text.data() + text.size(),
                 nullptr, nullptr, nullptr, nullptr, true, true, &status);
  ucnv_close(target);
  ucnv_close(source);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

// glibc's iconv over the whole text: nullopt when it stops.
class Glibc {
 public:
  Glibc(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Glibc() { iconv_close(cd_); }
  Glibc(const Glibc&) = delete;
  Glibc& operator=(const Glibc&) = delete;
  bool Open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::optional<std::string> operator()(std::string_view text) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    char* w = out.data();
    std::size_t inLeft = text.size(), outLeft = out.size();
    if (iconv(cd_, &in, &inLeft, &w, &outLeft) == static_cast<std::size_t>(-1) || inLeft)
      return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &w, &outLeft) == static_cast<std::size_t>(-1))
      return std::nullopt;
    out.resize(static_cast<std::size_t>(w - out.data()));
    return out;
  }

 private:
  iconv_t cd_;
};

// Where two long outputs first part, for a failure message.
inline std::size_t FirstDifference(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

}  // namespace orvela::testing
