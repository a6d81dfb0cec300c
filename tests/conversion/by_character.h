// The character-for-character transforms, through the one entry the modes use, under the
// names the tests call them by.
#pragma once

#include <string>
#include <string_view>

#include "conversion/chinese/chinese_conversion.h"

namespace orvela::testing {

inline void AppendByCharacter(const ChineseConversion& conversion, const Encoding& encoding,
                              std::string_view text, std::string& out) {
  ChineseStep(conversion, CharMapping::kByCharacter, encoding, encoding).append(text, out);
}

inline std::string MapSc2TcByChar(std::string_view gbk) {
  std::string out;
  AppendByCharacter(kS2tw, Cp936Descriptor(), gbk, out);
  return out;
}
inline std::string MapTc2ScByChar(std::string_view gbk) {
  std::string out;
  AppendByCharacter(kTw2s, Cp936Descriptor(), gbk, out);
  return out;
}
inline void AppendUtf8Sc2TcByChar(std::string_view utf8, std::string& out) {
  AppendByCharacter(kS2tw, Utf8Descriptor(), utf8, out);
}
inline void AppendUtf8Tc2ScByChar(std::string_view utf8, std::string& out) {
  AppendByCharacter(kTw2s, Utf8Descriptor(), utf8, out);
}

}  // namespace orvela::testing
