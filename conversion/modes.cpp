/*
 * Converts text by mode, using one row table indexed by the mode's enum value that holds each
 * mode's name and byte tables. AppendMode tries the UTF-8 transforms first. With phrase mapping it
 * then tries the four phrase-aware modes. Otherwise it runs one table, a fused table, or two
 * tables in turn through scratch. ApplyMode wraps AppendMode for a whole text, first dropping a
 * leading UTF-8 byte-order mark where the mode loses it, and names map to modes and back through
 * the same row table.
 */
#include "conversion/modes.h"

#include <iterator>
#include <memory>

#include "conversion/byte_table.h"
#include "conversion/char_map_table.h"
#include "conversion/codepage_table.h"
#include "conversion/phrase_table.h"
#include "conversion/utf8_transforms.h"

namespace orvela {

namespace {
struct ModeRow {
  ConversionMode mode;
  std::string_view name;
  const ByteTable& (*firstTable)();
  const ByteTable& (*secondTable)();  // nullptr for one-step modes
};

// The character mapping always runs while the text is in cp936.
constexpr ModeRow kModes[] = {
    {ConversionMode::RbGB2GBK, "gb2gbk", Sc2TcTable, nullptr},
    {ConversionMode::RbGBK2GB, "gbk2gb", Tc2ScTable, nullptr},
    {ConversionMode::RbGB2Big5, "gb2big5", Sc2TcTable, Gbk2Big5Table},
    {ConversionMode::RbBig52GB, "big52gb", Big52GbkTable, Tc2ScTable},
    {ConversionMode::RbBig52GBK, "big52gbk", Big52GbkTable, nullptr},
    {ConversionMode::RbGBK2Big5, "gbk2big5", Gbk2Big5Table, nullptr},
    // The UTF-8 modes have transforms of their own (AppendUtf8Mode).
    {ConversionMode::RbGB2Utf8, "gb2utf8", nullptr, nullptr},
    {ConversionMode::RbBig52Utf8, "big52utf8", nullptr, nullptr},
    {ConversionMode::RbUtf82GB, "utf82gb", nullptr, nullptr},
    {ConversionMode::RbUtf82Big5, "utf82big5", nullptr, nullptr},
    {ConversionMode::RbUtf8Sc2Tc, "utf8s2t", nullptr, nullptr},
    {ConversionMode::RbUtf8Tc2Sc, "utf8t2s", nullptr, nullptr},
};

// Indexes by the enum's value, so kModes must list the modes in the enum's order; a row out of
// place gives another mode's tables and name.
const ModeRow& Row(ConversionMode mode) {
  return kModes[static_cast<int>(mode)];
}

// The two steps of a mode as one table, so that the text is read once; nullptr if
// the steps do not compose (they do for the tables ICU and OpenCC give).
const ByteTable* Fused(ConversionMode mode) {
  // Built once, on the first call; only RbGB2Big5 and RbBig52GB have two tables, so every other
  // slot stays empty and yields nullptr.
  static const auto fused = [] {
    std::array<std::unique_ptr<ByteTable>, std::size(kModes)> tables;
    for (const ModeRow& row : kModes)
      if (row.firstTable && row.secondTable)
        tables[static_cast<int>(row.mode)] = Compose(row.firstTable(), row.secondTable());
    return tables;
  }();
  return fused[static_cast<int>(mode)].get();
}

// The phrase-aware modes: the mapping runs while the text is in cp936, and in
// RbGB2Big5 keeps to forms that cp950 holds.
bool AppendPhrases(ConversionMode mode, std::string_view text, std::string& out,
                   std::string& scratch) {
  switch (mode) {
    case ConversionMode::RbGB2GBK:
      Sc2TcPhraseTable(MappingTarget::kGbk).Apply(text, out);
      return true;
    case ConversionMode::RbGBK2GB:
      Tc2ScPhraseTable().Apply(text, out);
      return true;
    case ConversionMode::RbGB2Big5:
      // scratch is kept across calls, so it is cleared before it holds the cp936 text between the
      // phrase step and the byte table.
      scratch.clear();
      Sc2TcPhraseTable(MappingTarget::kBig5).Apply(text, scratch);
      ApplyByteTable(Gbk2Big5Table(), scratch, out);
      return true;
    case ConversionMode::RbBig52GB:
      scratch.clear();
      ApplyByteTable(Big52GbkTable(), text, scratch);
      Tc2ScPhraseTable().Apply(scratch, out);
      return true;
    default:
      break;  // no characters to map
  }
  return false;
}

bool AppendUtf8Mode(ConversionMode mode, std::string_view text, CharMapping mapping,
                    std::string& out) {
  // The mapping choice matters only to the two modes that change characters inside UTF-8; the four
  // that cross encodings ignore it.
  const bool phrases = mapping == CharMapping::kPhrases;
  switch (mode) {
    case ConversionMode::RbGB2Utf8:
      AppendGbkToUtf8(text, out);
      return true;
    case ConversionMode::RbBig52Utf8:
      AppendBig5ToUtf8(text, out);
      return true;
    case ConversionMode::RbUtf82GB:
      AppendUtf8ToGbk(text, out);
      return true;
    case ConversionMode::RbUtf82Big5:
      AppendUtf8ToBig5(text, out);
      return true;
    case ConversionMode::RbUtf8Sc2Tc:
      (phrases ? AppendUtf8Sc2Tc : AppendUtf8Sc2TcByChar)(text, out);
      return true;
    case ConversionMode::RbUtf8Tc2Sc:
      (phrases ? AppendUtf8Tc2Sc : AppendUtf8Tc2ScByChar)(text, out);
      return true;
    default:
      return false;
  }
}
}  // namespace

bool ReadsUtf8(ConversionMode mode) {
  return mode == ConversionMode::RbUtf82GB || mode == ConversionMode::RbUtf82Big5 ||
         mode == ConversionMode::RbUtf8Sc2Tc || mode == ConversionMode::RbUtf8Tc2Sc;
}

bool WritesUtf8(ConversionMode mode) {
  return mode == ConversionMode::RbGB2Utf8 || mode == ConversionMode::RbBig52Utf8 ||
         mode == ConversionMode::RbUtf8Sc2Tc || mode == ConversionMode::RbUtf8Tc2Sc;
}

void AppendMode(ConversionMode mode, std::string_view text, CharMapping mapping, std::string& out,
                std::string& scratch) {
  // Must come first: the UTF-8 rows have no tables, so calling their firstTable below would go
  // through a null pointer.
  if (AppendUtf8Mode(mode, text, mapping, out)) return;
  // With kByCharacter, or for a mode AppendPhrases declines, the byte tables below do all the
  // work.
  if (mapping == CharMapping::kPhrases && AppendPhrases(mode, text, out, scratch)) return;
  const ModeRow& row = Row(mode);
  if (!row.secondTable) {
    ApplyByteTable(row.firstTable(), text, out);
    return;
  }
  if (const ByteTable* table = Fused(mode)) {
    ApplyByteTable(*table, text, out);
    return;
  }
  // When the two tables do not compose, the text passes through both in turn, with scratch holding
  // the first step's output.
  scratch.clear();
  ApplyByteTable(row.firstTable(), text, scratch);
  ApplyByteTable(row.secondTable(), scratch, out);
}

std::string_view WithoutDroppedMark(ConversionMode mode, std::string_view start) {
  // Only RbUtf82GB and RbUtf82Big5 read UTF-8 without writing it; for them "\xEF\xBB\xBFab"
  // becomes "ab", while utf8s2t keeps all five bytes.
  if (ReadsUtf8(mode) && !WritesUtf8(mode) && start.starts_with("\xEF\xBB\xBF"))
    start.remove_prefix(3);
  return start;
}

std::string ApplyMode(ConversionMode mode, std::string_view text, CharMapping mapping) {
  std::string out, scratch;
  // The mark is dropped once here, for the whole text; AppendMode itself never drops it.
  AppendMode(mode, WithoutDroppedMark(mode, text), mapping, out, scratch);
  return out;
}

std::string_view ModeName(ConversionMode mode) {
  return Row(mode).name;
}

std::optional<ConversionMode> ModeFromName(std::string_view name) {
  // A linear scan with an exact, case-sensitive match; an unknown name gives nullopt.
  for (const ModeRow& row : kModes)
    if (row.name == name) return row.mode;
  return std::nullopt;
}

}  // namespace orvela
