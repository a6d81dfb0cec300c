/*
 * Exposes the s2tw and tw2s conversions as plain byte-string functions: each Append form builds a
 * ChineseStep whose source and fit encodings are the same, cp936 or UTF-8, and appends its output
 * to out without clearing it, while each Map form runs an Append form into a new string.
 */
#include "conversion/chinese/char_mapping.h"

#include "conversion/chinese/chinese_conversion.h"

namespace orvela {

namespace {
// A new step is built on each call; passing encoding as fit too means a converted form is kept
// only where that same encoding holds it.
void Within(const Encoding& encoding, const ChineseConversion& conversion, CharMapping mapping,
            std::string_view text, std::string& out) {
  ChineseStep(conversion, mapping, encoding, encoding).append(text, out);
}

std::string Fresh(void (*transform)(std::string_view, std::string&), std::string_view text) {
  std::string out;
  transform(text, out);
  return out;
}
}  // namespace

void AppendSc2Tc(std::string_view gbk, std::string& out) {
  Within(Cp936Descriptor(), kS2tw, CharMapping::kPhrases, gbk, out);
}
void AppendTc2Sc(std::string_view gbk, std::string& out) {
  Within(Cp936Descriptor(), kTw2s, CharMapping::kPhrases, gbk, out);
}
void AppendSc2TcByChar(std::string_view gbk, std::string& out) {
  Within(Cp936Descriptor(), kS2tw, CharMapping::kByCharacter, gbk, out);
}
void AppendTc2ScByChar(std::string_view gbk, std::string& out) {
  Within(Cp936Descriptor(), kTw2s, CharMapping::kByCharacter, gbk, out);
}
void AppendUtf8Sc2Tc(std::string_view utf8, std::string& out) {
  Within(Utf8Descriptor(), kS2tw, CharMapping::kPhrases, utf8, out);
}
void AppendUtf8Tc2Sc(std::string_view utf8, std::string& out) {
  Within(Utf8Descriptor(), kTw2s, CharMapping::kPhrases, utf8, out);
}

std::string MapSc2Tc(std::string_view gbk) {
  return Fresh(AppendSc2Tc, gbk);
}
std::string MapTc2Sc(std::string_view gbk) {
  return Fresh(AppendTc2Sc, gbk);
}

}  // namespace orvela
