/*
 * Swaps a conversion's simplified/traditional step for the user's choice in that step's direction,
 * and builds the report line that names the chosen configuration and any user dictionary files.
 */
#include "conversion/pipeline/chinese_choice.h"

#include "conversion/chinese/user_dictionary.h"

namespace orvela {

Conversion WithVariants(Conversion conversion, const ChineseVariants& variants) {
  if (conversion.chinese)
    conversion.chinese =
        conversion.chinese->toTraditional ? variants.toTraditional : variants.toSimplified;
  return conversion;
}

std::string ChineseStepNote(const ChineseConversion& step) {
  std::string note =
      "繁简转换：" + std::string(step.variant) + "（" + std::string(step.config) + "）";
  if (step.user) {
    std::string names;
    for (const std::string& file : step.user->files)
      names += (names.empty() ? "" : "、") + file.substr(file.rfind('/') + 1);
    note += "，用户词典：" + names;
  }
  return note;
}

}  // namespace orvela
