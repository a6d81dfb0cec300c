// The simplified/traditional transforms over UTF-8 as they are defined, slowly: each
// stretch of valid UTF-8 decoded, through the chain (or character by character), and
// encoded again; bytes that are no character copied as they are. The tables must give
// the same bytes.
#pragma once

#include <unicode/utf8.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/chinese/char_map_table.h"
#include "conversion/chinese/opencc_config.h"
#include "conversion/chinese/phrase_chain.h"
#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/codepage_encoding.h"

namespace orvela::testing {

inline void AppendCharsAsUtf8(const std::u32string& text, std::string& out) {
  for (char32_t c : text) {
    char bytes[4];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(bytes), n, c);
    out.append(bytes, static_cast<std::size_t>(n));
  }
}

// Each stretch of valid UTF-8 through convert; invalid bytes copied as they are.
template <class Convert>
std::string OverValidStretches(std::string_view utf8, const Convert& convert) {
  std::string out;
  auto p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto n = static_cast<std::int32_t>(utf8.size());
  std::u32string text;
  for (std::int32_t i = 0; i < n;) {
    const std::int32_t at = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c >= 0) {
      text += static_cast<char32_t>(c);
      continue;
    }
    AppendCharsAsUtf8(convert(text), out);
    text.clear();
    out.append(utf8.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(i - at)));
  }
  AppendCharsAsUtf8(convert(text), out);
  return out;
}

// One character as the by-character table maps it, when cp936 holds it and its result.
inline char32_t ByTable(const ByteTable& table, char32_t c) {
  const std::uint32_t enc = Cp936Encoding().Of(c);
  if (!enc) return kNoChar;
  const std::string in = OutBytes(enc);
  std::string out;
  ApplyByteTable(table, in, out);
  const auto* b = reinterpret_cast<const unsigned char*>(out.data());
  if (out.size() == 1) return Cp936Chars().decode[TwoBytes(b[0], 0)];
  if (out.size() == 2) return Cp936Chars().decode[TwoBytes(b[0], b[1])];
  return kNoChar;
}

inline std::u32string ByCharacter(const ConversionChain& chain, const ByteTable& table,
                                  const std::u32string& text) {
  std::u32string out;
  for (char32_t c : text) {
    const char32_t mapped = ByTable(table, c);
    if (mapped != kNoChar)
      out += mapped;
    else
      out += ConvertSegment(chain, std::u32string(1, c));
  }
  return out;
}

inline std::string ReferenceUtf8Sc2Tc(std::string_view utf8) {
  return OverValidStretches(
      utf8, [](const std::u32string& text) { return ConvertText(ChainFromConfig("s2tw"), text); });
}

inline std::string ReferenceUtf8Tc2Sc(std::string_view utf8) {
  return OverValidStretches(
      utf8, [](const std::u32string& text) { return ConvertText(ChainFromConfig("tw2s"), text); });
}

inline std::string ReferenceUtf8Sc2TcByChar(std::string_view utf8) {
  return OverValidStretches(utf8, [](const std::u32string& text) {
    return ByCharacter(ChainFromConfig("s2tw"), Sc2TcTable(), text);
  });
}

inline std::string ReferenceUtf8Tc2ScByChar(std::string_view utf8) {
  return OverValidStretches(utf8, [](const std::u32string& text) {
    return ByCharacter(ChainFromConfig("tw2s"), Tc2ScTable(), text);
  });
}

}  // namespace orvela::testing
