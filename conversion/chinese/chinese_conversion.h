// Simplified/traditional conversion as a step of a mode: an OpenCC configuration run
// over text of one encoding.
#pragma once

#include <optional>
#include <string_view>

#include "conversion/encodings/encoding.h"
#include "conversion/encodings/text_step.h"

namespace orvela {

// How characters are mapped: phrase-aware (the configuration's own result), or
// character for character.
enum class CharMapping { kPhrases, kByCharacter };

struct UserDictionary;

struct ChineseConversion {
  std::string_view config;        // OpenCC's configuration file, without ".json"
  bool toTraditional;             // which script the by-character tables write
  std::string_view caption = {};  // the direction, as the window's own conversion offers it
  std::string_view variant = {};  // the configuration, among its direction's choices
  // Entries that come before the configuration's own (user_conversion.h); nullptr: none.
  const UserDictionary* user = nullptr;
};

// Each direction's default; the other configurations are in chinese_variants.h.
inline constexpr ChineseConversion kS2tw{"s2tw", true, "简体转为繁体", "台湾正体"};
inline constexpr ChineseConversion kTw2s{"tw2s", false, "繁体转为简体", "从台湾正体"};
// Both directions, in the order they are offered.
inline constexpr const ChineseConversion* kChineseConversions[] = {&kS2tw, &kTw2s};

// Whether text in `encoding` can be converted as it is.
bool ConvertsIn(const Encoding& encoding);

// The conversion over text in `encoding` (one that ConvertsIn). A character comes out as
// the configuration writes it wherever `fit` (the encoding the text goes on to) holds that
// form too; else as the by-character table maps it. Its engine is read back or built when the
// step first converts.
TextStep ChineseStep(const ChineseConversion& conversion, CharMapping mapping,
                     const Encoding& encoding, const Encoding& fit);

// ChineseStep(conversion, mapping, encoding, fit) and then next, the step from encoding to
// fit, in one pass where next is a byte table that the engine can write through (the
// result byte for byte the same, "?" counted alike); else nullopt.
std::optional<TextStep> ChineseStepThrough(const ChineseConversion& conversion, CharMapping mapping,
                                           const Encoding& encoding, const Encoding& fit,
                                           const TextStep& next);

}  // namespace orvela
