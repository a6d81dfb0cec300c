/*
 * Builds the twelve mode rows once and serves them to every caller. RowOf reaches a row by the
 * enum's value as an array index, so Rows must list them in ConversionMode order. ModesOn and
 * ModeFromName scan the rows in that same order.
 */
#include "conversion/pipeline/mode_table.h"

#include <array>

namespace orvela {

namespace {
using M = ConversionMode;
// Short names so each row fits on one line.
constexpr ModePage kCn = ModePage::kChinese, kU8 = ModePage::kUtf8;

// Rows in the order of ConversionMode. Captions are the program's own (typos included).
std::array<ModeRow, 12> Rows() {
  const Encoding* gbk = &Cp936Descriptor();
  const Encoding* big5 = &Cp950Descriptor();
  const Encoding* utf8 = &Utf8Descriptor();
  const ChineseConversion* s2t = &kS2tw;
  const ChineseConversion* t2s = &kTw2s;
  // The fourth value is tagFollows: it is false in each row whose source and target encoding are
  // the same, so those declarations stay. RbBig52GB alone sets tagName, so its declaration says
  // GB2312 although the bytes are cp936's. The last number is tabOrder within the row's page.
  return {{
      {{gbk, s2t, gbk, false}, M::RbGB2GBK, "gb2gbk", "简体中文GB2312转换为GBK码繁体中文", kCn, 3},
      {{gbk, t2s, gbk, false},
       M::RbGBK2GB,
       "gbk2gb",
       "GBK码繁体中文转达换为简体中文GB2312",
       kCn,
       5},
      {{gbk, s2t, big5, true},
       M::RbGB2Big5,
       "gb2big5",
       "简体中文GB2312转换为Big5码繁体中文",
       kCn,
       2},
      {{big5, t2s, gbk, true, "GB2312"},
       M::RbBig52GB,
       "big52gb",
       "Big5码繁体中文转换为简体中文GB2312",
       kCn,
       0},
      {{big5, nullptr, gbk, true},
       M::RbBig52GBK,
       "big52gbk",
       "Big5码繁体中文转换为GBK码繁体中文",
       kCn,
       1},
      {{gbk, nullptr, big5, true},
       M::RbGBK2Big5,
       "gbk2big5",
       "GBK码繁体中文转换为Big5码繁体中文",
       kCn,
       6},
      {{gbk, nullptr, utf8, true}, M::RbGB2Utf8, "gb2utf8", "GBK/GB2312 转为 UTF-8", kU8, 0},
      {{big5, nullptr, utf8, true}, M::RbBig52Utf8, "big52utf8", "Big5 转为 UTF-8", kU8, 1},
      {{utf8, nullptr, gbk, true}, M::RbUtf82GB, "utf82gb", "UTF-8 转为 GBK", kU8, 2},
      {{utf8, nullptr, big5, true}, M::RbUtf82Big5, "utf82big5", "UTF-8 转为 Big5", kU8, 3},
      {{utf8, s2t, utf8, false}, M::RbUtf8Sc2Tc, "utf8s2t", "UTF-8 简体转为繁体", kU8, 4},
      {{utf8, t2s, utf8, false}, M::RbUtf8Tc2Sc, "utf8t2s", "UTF-8 繁体转为简体", kU8, 5},
  }};
}
}  // namespace

std::span<const ModeRow> ModeRows() {
  // A function-local static is initialised once, on first call, with thread-safe initialisation,
  // and lives until exit, so the span returned stays valid.
  static const std::array<ModeRow, 12> rows = Rows();
  return rows;
}

const ModeRow& RowOf(ConversionMode mode) {
  // This holds only while the array and the enum list the same twelve modes in the same order.
  return ModeRows()[static_cast<std::size_t>(mode)];
}

std::vector<ConversionMode> ModesOn(ModePage page) {
  std::vector<ConversionMode> modes;
  for (const ModeRow& row : ModeRows())
    if (row.page == page) modes.push_back(row.mode);
  return modes;
}

std::optional<ConversionMode> ModeFromName(std::string_view name) {
  for (const ModeRow& row : ModeRows())
    if (row.name == name) return row.mode;
  return std::nullopt;
}

}  // namespace orvela
