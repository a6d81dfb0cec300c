// The user's choice of OpenCC configuration for each direction, applied to a conversion.
#pragma once

#include <string>

#include "conversion/chinese/chinese_variants.h"
#include "conversion/pipeline/conversion.h"

namespace orvela {

// One configuration per direction (chinese_variants.h), each its direction's default at first.
struct ChineseVariants {
  const ChineseConversion* toTraditional = &kS2tw;
  const ChineseConversion* toSimplified = &kTw2s;
};

// The conversion with its simplified/traditional step replaced by the chosen configuration of
// the step's direction; one without such a step is returned as it is. Applied before a user's
// dictionary is added, which goes on top of the configuration chosen.
Conversion WithVariants(Conversion conversion, const ChineseVariants& variants);

// What a report says of a simplified/traditional step: "繁简转换：台湾正体及台湾用词（s2twp）",
// and the file names of a user's dictionary on top of it ("，用户词典：words.txt").
std::string ChineseStepNote(const ChineseConversion& step);

}  // namespace orvela
