// The configuration chosen per direction, applied to the modes and to composed conversions.
#include <gtest/gtest.h>

#include <set>

#include "conversion/chinese/user_conversion.h"
#include "conversion/pipeline/chinese_choice.h"
#include "conversion/pipeline/mode_table.h"
#include "tests/support/temp_files.h"

namespace orvela {
namespace {

// Ten configurations, five a direction, each found by its name and none twice.
TEST(ChineseVariants, EachIsFoundByItsNameInItsDirection) {
  std::set<std::string_view> names, captions;
  for (bool toTraditional : {true, false}) {
    const auto variants = VariantsOf(toTraditional);
    ASSERT_EQ(variants.size(), 5u);
    EXPECT_EQ(variants[0], toTraditional ? &kS2tw : &kTw2s);  // the default first
    for (const ChineseConversion* variant : variants) {
      EXPECT_EQ(variant->toTraditional, toTraditional) << variant->config;
      EXPECT_EQ(VariantNamed(variant->config), variant);
      EXPECT_EQ(variant->caption, toTraditional ? "简体转为繁体" : "繁体转为简体");
      EXPECT_TRUE(names.insert(variant->config).second) << variant->config;
      EXPECT_TRUE(captions.insert(variant->variant).second) << variant->config;
    }
  }
  for (const char* unknown : {"", "s2twp.json", "S2TW", "s2jp", "tw2t"})
    EXPECT_EQ(VariantNamed(unknown), nullptr) << unknown;
}

// Every mode that converts characters takes the choice of its direction, and keeps the rest
// of what it is; a mode without a Chinese step is left as it is.
TEST(ChineseVariants, EveryModeWithAChineseStepTakesTheChoiceOfItsDirection) {
  const ChineseVariants chosen{&kS2twp, &kHk2sp};
  int withStep = 0;
  for (const ModeRow& row : ModeRows()) {
    SCOPED_TRACE(row.name);
    const Conversion after = WithVariants(row, chosen);
    const ChineseConversion* expected = !row.chinese                 ? nullptr
                                        : row.chinese->toTraditional ? &kS2twp
                                                                     : &kHk2sp;
    EXPECT_EQ(after.chinese, expected);
    withStep += row.chinese != nullptr;
    EXPECT_EQ(after.source, row.source);
    EXPECT_EQ(after.target, row.target);
    EXPECT_EQ(after.tagFollows, row.tagFollows);
    EXPECT_EQ(after.tagName, row.tagName);
  }
  EXPECT_EQ(withStep, 6);  // gb2gbk, gbk2gb, gb2big5, big52gb, utf8s2t, utf8t2s
  // A composed conversion, with its source found per file, alike.
  EXPECT_EQ(WithVariants(Composed(nullptr, &kTw2s, Utf8Descriptor()), chosen).chinese, &kHk2sp);
  EXPECT_EQ(WithVariants(Composed(nullptr, nullptr, Utf8Descriptor()), chosen).chinese, nullptr);
}

TEST(ChineseVariants, TheNoteNamesTheConfigurationAndTheDictionary) {
  EXPECT_EQ(ChineseStepNote(kS2twp), "繁简转换：台湾正体及台湾用词（s2twp）");
  EXPECT_EQ(ChineseStepNote(kT2s), "繁简转换：从 OpenCC 标准繁体（t2s）");
  testing::TempDir dir;
  const std::string first = dir / "first.txt", second = dir / "second.txt";
  testing::WriteFile(first, "软件\t软件\n");
  testing::WriteFile(second, "鼠标\t鼠标\n");
  EXPECT_EQ(ChineseStepNote(WithUserDictionary(kS2hk, {first, second})),
            "繁简转换：香港繁体（s2hk），用户词典：first.txt、second.txt");
}

}  // namespace
}  // namespace orvela
