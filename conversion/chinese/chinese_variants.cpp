/*
 * Looks up the offered configurations in kChineseVariants by OpenCC name or by direction, scanning
 * the array in order, so each direction's default stays first.
 */
#include "conversion/chinese/chinese_variants.h"

namespace orvela {

const ChineseConversion* VariantNamed(std::string_view config) {
  for (const ChineseConversion* variant : kChineseVariants)
    if (variant->config == config) return variant;
  return nullptr;
}

std::vector<const ChineseConversion*> VariantsOf(bool toTraditional) {
  std::vector<const ChineseConversion*> variants;
  for (const ChineseConversion* variant : kChineseVariants)
    if (variant->toTraditional == toTraditional) variants.push_back(variant);
  return variants;
}

}  // namespace orvela
