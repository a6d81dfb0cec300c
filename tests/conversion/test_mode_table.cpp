// The mode table: a mode is what its row says. A row the table does not hold converts by
// its columns alone, which is all that adding a mode takes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/mode_table.h"
#include "tests/conversion/test_transforms_text.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;

TEST(ModeTable, EachPageShowsSixModesUnderNamesAndCaptionsOfTheirOwn) {
  std::set<std::string_view> names, captions;
  for (ModePage page : {ModePage::kChinese, ModePage::kUtf8}) {
    std::set<int> tabs;
    for (ConversionMode mode : ModesOn(page)) {
      const ModeRow& row = RowOf(mode);
      EXPECT_EQ(row.mode, mode);
      EXPECT_TRUE(names.insert(row.name).second) << row.name;
      EXPECT_TRUE(captions.insert(row.caption).second) << row.name;
      EXPECT_TRUE(tabs.insert(row.tabOrder).second) << row.name;
    }
    EXPECT_EQ(tabs.size(), 6u);
  }
  EXPECT_EQ(names.size(), ModeRows().size());
}

std::string Steps(const ModeRow& row, std::string_view text,
                  CharMapping mapping = CharMapping::kPhrases) {
  std::string out, scratch;
  ModeSteps(row, mapping).Append(text, out, scratch);
  return out;
}

// New rows: where the Chinese conversion runs follows from the encodings (before the change
// of encoding where the source takes it, after it otherwise).
TEST(ModeTable, ARowOutsideTheTableConvertsAsItsColumnsSay) {
  const Encoding* gbk = &Cp936Descriptor();
  const Encoding* big5 = &Cp950Descriptor();
  const Encoding* utf8 = &Utf8Descriptor();
  const ModeRow big5ToSimplifiedUtf8{ConversionMode::RbBig52Utf8,
                                     "big52utf8s",
                                     "Big5 转为 UTF-8 简体",
                                     ModePage::kUtf8,
                                     6,
                                     big5,
                                     &kTw2s,
                                     utf8,
                                     true};
  EXPECT_EQ(Steps(big5ToSimplifiedUtf8, Big5("頭髮很長，後臺開發。\n")), "头发很长，后台开发。\n");
  const ModeRow gbkToTraditionalUtf8{ConversionMode::RbGB2Utf8,
                                     "gb2utf8t",
                                     "GBK 转为 UTF-8 繁体",
                                     ModePage::kUtf8,
                                     7,
                                     gbk,
                                     &kS2tw,
                                     utf8,
                                     true};
  EXPECT_EQ(Steps(gbkToTraditionalUtf8, Gbk("头发很长，后台开发。\n")), "頭髮很長，後臺開發。\n");
  // The table's own gb2big5 from its columns, both ways of mapping characters.
  const ModeRow gb2big5{
      ConversionMode::RbGB2Big5, "x", "x", ModePage::kChinese, 0, gbk, &kS2tw, big5, true};
  const std::string text = Gbk("后台开发，头发。\n");
  for (CharMapping mapping : {CharMapping::kPhrases, CharMapping::kByCharacter})
    EXPECT_EQ(Steps(gb2big5, text, mapping), ApplyMode(ConversionMode::RbGB2Big5, text, mapping));
}

}  // namespace
}  // namespace orvela
