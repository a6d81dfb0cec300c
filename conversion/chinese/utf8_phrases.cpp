// Simplified <-> traditional over UTF-8: OpenCC's chains compiled into tables over the
// UTF-8 bytes, built at first use.
#include "conversion/chinese/utf8_phrases.h"

#include "conversion/chinese/chinese_conversion.h"

namespace orvela {

namespace {
void InUtf8(const ChineseConversion& conversion, CharMapping mapping, std::string_view utf8,
            std::string& out) {
  const Encoding& encoding = Utf8Descriptor();
  ChineseStep(conversion, mapping, encoding, encoding).append(utf8, out);
}
}  // namespace

void AppendUtf8Sc2Tc(std::string_view utf8, std::string& out) {
  InUtf8(kS2tw, CharMapping::kPhrases, utf8, out);
}

void AppendUtf8Tc2Sc(std::string_view utf8, std::string& out) {
  InUtf8(kTw2s, CharMapping::kPhrases, utf8, out);
}

}  // namespace orvela
