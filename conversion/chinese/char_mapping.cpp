#include "conversion/chinese/char_mapping.h"

#include "conversion/chinese/chinese_conversion.h"

namespace orvela {

namespace {
void InGbk(const ChineseConversion& conversion, CharMapping mapping, std::string_view gbk,
           std::string& out) {
  const Encoding& cp936 = Cp936Descriptor();
  ChineseStep(conversion, mapping, cp936, cp936).append(gbk, out);
}
}  // namespace

void AppendSc2Tc(std::string_view gbk, std::string& out) {
  InGbk(kS2tw, CharMapping::kPhrases, gbk, out);
}

void AppendTc2Sc(std::string_view gbk, std::string& out) {
  InGbk(kTw2s, CharMapping::kPhrases, gbk, out);
}

void AppendSc2TcByChar(std::string_view gbk, std::string& out) {
  InGbk(kS2tw, CharMapping::kByCharacter, gbk, out);
}

void AppendTc2ScByChar(std::string_view gbk, std::string& out) {
  InGbk(kTw2s, CharMapping::kByCharacter, gbk, out);
}

namespace {
std::string Fresh(void (*transform)(std::string_view, std::string&), std::string_view text) {
  std::string out;
  transform(text, out);
  return out;
}
}  // namespace

std::string MapSc2Tc(std::string_view gbk) {
  return Fresh(AppendSc2Tc, gbk);
}
std::string MapTc2Sc(std::string_view gbk) {
  return Fresh(AppendTc2Sc, gbk);
}

}  // namespace orvela
