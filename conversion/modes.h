// The conversion modes and the transforms each one applies, in order: the six between
// the double-byte code pages, and six to, from and within UTF-8.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvela {

enum class ConversionMode {
  RbGB2GBK,
  RbGBK2GB,
  RbGB2Big5,
  RbBig52GB,
  RbBig52GBK,
  RbGBK2Big5,
  RbGB2Utf8,    // GBK to UTF-8, characters kept
  RbBig52Utf8,  // Big5 to UTF-8, characters kept
  RbUtf82GB,    // UTF-8 to GBK, characters kept
  RbUtf82Big5,  // UTF-8 to Big5, characters kept
  RbUtf8Sc2Tc,  // simplified to traditional inside UTF-8
  RbUtf8Tc2Sc,  // traditional to simplified inside UTF-8
};

// The six modes between the double-byte code pages.
inline constexpr std::array<ConversionMode, 6> kAllModes = {
    ConversionMode::RbGB2GBK,  ConversionMode::RbGBK2GB,   ConversionMode::RbGB2Big5,
    ConversionMode::RbBig52GB, ConversionMode::RbBig52GBK, ConversionMode::RbGBK2Big5};

// The six modes to, from and within UTF-8.
inline constexpr std::array<ConversionMode, 6> kUtf8Modes = {
    ConversionMode::RbGB2Utf8,   ConversionMode::RbBig52Utf8, ConversionMode::RbUtf82GB,
    ConversionMode::RbUtf82Big5, ConversionMode::RbUtf8Sc2Tc, ConversionMode::RbUtf8Tc2Sc};

inline constexpr std::array<ConversionMode, 12> kEveryMode = {
    ConversionMode::RbGB2GBK,    ConversionMode::RbGBK2GB,    ConversionMode::RbGB2Big5,
    ConversionMode::RbBig52GB,   ConversionMode::RbBig52GBK,  ConversionMode::RbGBK2Big5,
    ConversionMode::RbGB2Utf8,   ConversionMode::RbBig52Utf8, ConversionMode::RbUtf82GB,
    ConversionMode::RbUtf82Big5, ConversionMode::RbUtf8Sc2Tc, ConversionMode::RbUtf8Tc2Sc};

// Whether the mode reads UTF-8, and whether it writes UTF-8.
bool ReadsUtf8(ConversionMode mode);
bool WritesUtf8(ConversionMode mode);

// How the modes that change characters map them: phrase-aware (OpenCC's s2tw and
// tw2s), or character for character.
enum class CharMapping { kPhrases, kByCharacter };

// The start of a text without the UTF-8 byte-order mark that the mode drops: UTF-8 going
// to GBK or Big5 loses it; a UTF-8 to UTF-8 mode keeps it.
std::string_view WithoutDroppedMark(ConversionMode mode, std::string_view start);

// The whole text converted (a mark it starts with dropped as above).
std::string ApplyMode(ConversionMode mode, std::string_view text,
                      CharMapping mapping = CharMapping::kPhrases);
// A piece of text converted, appending to out (no mark is dropped); scratch holds the text between
// two steps. A caller that converts many pieces keeps both, so that their memory is set up once.
void AppendMode(ConversionMode mode, std::string_view text, CharMapping mapping, std::string& out,
                std::string& scratch);

// Command-line names: gb2gbk gbk2gb gb2big5 big52gb big52gbk gbk2big5, gb2utf8 big52utf8
// utf82gb utf82big5 utf8s2t utf8t2s.
std::string_view ModeName(ConversionMode mode);
std::optional<ConversionMode> ModeFromName(std::string_view name);

}  // namespace orvela
