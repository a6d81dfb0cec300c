#include "conversion/pipeline/dictionary_fit.h"

#include <vector>

#include "conversion/chinese/chinese_conversion.h"
#include "conversion/chinese/user_dictionary.h"
#include "conversion/encodings/utf8_chars.h"
#include "conversion/transcode/transcoder.h"

namespace orvela {

namespace {
std::string Utf8(std::u32string_view text) {
  std::string out;
  AppendUtf8(text, out);
  return out;
}
}  // namespace

std::optional<std::string> DictionaryMisfit(const Conversion& conversion) {
  if (!conversion.chinese || !conversion.chinese->user) return std::nullopt;
  const Encoding& utf8 = Utf8Descriptor();
  const Encoding& target = *conversion.target;
  // The code pages a length-changing replacement is written in as it stands: the one the
  // Chinese step runs in, and the target it goes on to.
  std::vector<const Encoding*> pages;
  auto add = [&](const Encoding& e) {
    if (e != utf8 && e.chars) pages.push_back(&e);
  };
  if (!conversion.source) {
    for (const Encoding* e : Encodings())
      if (ConvertsIn(*e)) add(*e);
  } else if (ConvertsIn(*conversion.source)) {
    add(*conversion.source);
  } else if (ConvertsIn(target)) {
    add(target);
  }
  if (pages.empty()) return std::nullopt;  // the step runs in UTF-8: every character is held
  add(target);
  for (const DictionaryEntry& entry : conversion.chinese->user->entries) {
    if (entry.key.size() == entry.value.size()) continue;  // lacking forms: by character
    const std::string value = Utf8(entry.value);
    for (const Encoding* page : pages) {
      std::string bytes;
      if (TranscodeStep(utf8, *page).append(value, bytes))
        return "词典中“" + Utf8(entry.key) + "”的替换词“" + value + "”含有 " +
               std::string(page->name) + " 中没有的字符，请改用 UTF-8 转换";
    }
  }
  return std::nullopt;
}

}  // namespace orvela
