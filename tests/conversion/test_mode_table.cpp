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

std::string Steps(const Conversion& conversion, std::string_view text,
                  CharMapping mapping = CharMapping::kPhrases) {
  std::string out, scratch;
  ModeSteps(conversion, mapping).Append(text, out, scratch);
  return out;
}

// New conversions: where the Chinese conversion runs follows from the encodings (before the
// change of encoding where the source takes it, after it where the target does, else in UTF-8
// between two changes).
TEST(ModeTable, AConversionOutsideTheTableConvertsAsItsColumnsSay) {
  const Encoding& gbk = Cp936Descriptor();
  const Encoding& big5 = Cp950Descriptor();
  const Encoding& utf8 = Utf8Descriptor();
  EXPECT_EQ(Steps(Composed(&big5, &kTw2s, utf8), Big5("頭髮很長，後臺開發。\n")),
            "头发很长，后台开发。\n");
  EXPECT_EQ(Steps(Composed(&gbk, &kS2tw, utf8), Gbk("头发很长，后台开发。\n")),
            "頭髮很長，後臺開發。\n");
  // Neither GB18030 nor UTF-16 is converted in: the step runs in UTF-8 between them.
  const std::string gb18030 = "\xCD\xB7\xB7\xA2\x95\x32\x82\x36";  // 头发𠀀
  EXPECT_EQ(Steps(Composed(&Gb18030Descriptor(), &kS2tw, Utf16BeDescriptor()), gb18030),
            std::string("\x98\x2D\x9A\xEE\xD8\x40\xDC\x00", 8));  // 頭髮𠀀
  // The table's own gb2big5 from its columns, both ways of mapping characters.
  const Conversion gb2big5 = Composed(&gbk, &kS2tw, big5);
  const std::string text = Gbk("后台开发，头发。\n");
  for (CharMapping mapping : {CharMapping::kPhrases, CharMapping::kByCharacter})
    EXPECT_EQ(Steps(gb2big5, text, mapping), ApplyMode(ConversionMode::RbGB2Big5, text, mapping));
}

}  // namespace
}  // namespace orvela
