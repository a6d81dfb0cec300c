// Simplified <-> traditional over UTF-8: OpenCC's chains compiled into tables over the
// UTF-8 bytes, built at first use.
#include "conversion/char_map_table.h"
#include "conversion/phrase_chain.h"
#include "conversion/utf8_phrase_table.h"
#include "conversion/utf8_transforms.h"

namespace orvela {

void AppendUtf8Sc2Tc(std::string_view utf8, std::string& out) {
  static const Utf8PhraseTable table(SimplifiedToTaiwanChain());
  table.Apply(utf8, out);
}

void AppendUtf8Tc2Sc(std::string_view utf8, std::string& out) {
  static const Utf8PhraseTable table(TaiwanToSimplifiedChain());
  table.Apply(utf8, out);
}

void AppendUtf8Sc2TcByChar(std::string_view utf8, std::string& out) {
  static const Utf8PhraseTable table(SimplifiedToTaiwanChain(), Sc2TcTable());
  table.Apply(utf8, out);
}

void AppendUtf8Tc2ScByChar(std::string_view utf8, std::string& out) {
  static const Utf8PhraseTable table(TaiwanToSimplifiedChain(), Tc2ScTable());
  table.Apply(utf8, out);
}

}  // namespace orvela
