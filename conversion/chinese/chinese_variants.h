// The OpenCC configurations a user may choose for each direction of the
// simplified/traditional step: regional standards and vocabularies.
#pragma once

#include <string_view>
#include <vector>

#include "conversion/chinese/chinese_conversion.h"

namespace orvela {

inline constexpr ChineseConversion kS2twp{"s2twp", true, "简体转为繁体", "台湾正体及台湾用词"};
inline constexpr ChineseConversion kS2hk{"s2hk", true, "简体转为繁体", "香港繁体"};
inline constexpr ChineseConversion kS2hkp{"s2hkp", true, "简体转为繁体", "香港繁体及香港用词"};
inline constexpr ChineseConversion kS2t{"s2t", true, "简体转为繁体", "OpenCC 标准繁体"};
inline constexpr ChineseConversion kTw2sp{"tw2sp", false, "繁体转为简体",
                                          "从台湾正体，转为大陆用词"};
inline constexpr ChineseConversion kHk2s{"hk2s", false, "繁体转为简体", "从香港繁体"};
inline constexpr ChineseConversion kHk2sp{"hk2sp", false, "繁体转为简体",
                                          "从香港繁体，转为大陆用词"};
inline constexpr ChineseConversion kT2s{"t2s", false, "繁体转为简体", "从 OpenCC 标准繁体"};

// Every choice: simplified to traditional first, each direction's default first.
inline constexpr const ChineseConversion* kChineseVariants[] = {
    &kS2tw, &kS2twp, &kS2hk, &kS2hkp, &kS2t, &kTw2s, &kTw2sp, &kHk2s, &kHk2sp, &kT2s};

// By OpenCC's name of the configuration; nullptr when none is offered.
const ChineseConversion* VariantNamed(std::string_view config);

// The choices of one direction, in the order they are offered.
std::vector<const ChineseConversion*> VariantsOf(bool toTraditional);

}  // namespace orvela
