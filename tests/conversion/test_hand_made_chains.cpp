// Both phrase engines over chains made here, with what no installed configuration
// has yet but any may: a phrase far longer than its key, and a segmentation key of one
// character inside a step's longer key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/chinese/char_map_table.h"
#include "conversion/chinese/gbk_units.h"
#include "conversion/chinese/phrase_chain.h"
#include "conversion/chinese/phrase_engine.h"
#include "conversion/chinese/utf8_units.h"
#include "conversion/encodings/encoding.h"
#include "tests/conversion/test_transforms_text.h"
#include "tests/conversion/utf8_reference.h"

namespace orvela {
namespace {

struct Case {
  const char* in;
  const char* out;
};

struct HandMade {
  const char* what;
  std::vector<DictionaryEntry> segmentation, step;  // the step: its own, then the other
  std::vector<Case> cases;
  std::vector<DictionaryEntry> later = {};  // a second step's, when there is one
};

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

const HandMade kChains[] = {
    {"a phrase five times its key's length",
     {{U"头发", U"头发头发头发头发头发"}},
     {},
     {{"头发", "头发头发头发头发头发"},
      {"a头发b", "a头发头发头发头发头发b"},
      {"头发头发", "头发头发头发头发头发头发头发头发头发头发"}}},
    // OpenCC segments 里面 as 里 and 面: the step's key 里面 never sees both.
    {"a segmentation key of one character",
     {{U"面", U"面"}, {U"头发", U"头发"}},
     {{U"里面", U"裡面"}},
     {{"里面", "里面"},
      {"他在里面", "他在里面"},
      {"里头发", "里头发"},
      {"里面头发里面", "里面头发里面"}}},
    // 甲乙 becomes 丙, and the next step's 丙丁戊 reaches two characters past it: where 甲
    // begins, the text as far as 戊 goes to the chain.
    {"a later step's key over what the step before made shorter",
     {{U"头发", U"头发"}},
     {{U"甲乙", U"丙"}},
     {{"甲乙丁戊", "己"}, {"子甲乙丁戊丑", "子己丑"}, {"甲乙丁", "丙丁"}, {"丙丁戊甲乙", "己丙"}},
     {{U"丙丁戊", U"己"}}},
    // Only the last step has keys of its own between phrases: their conversions are known
    // ahead, yet the scan takes them one after another as the text has them.
    {"keys of the last step alone, overlapping",
     {{U"头发", U"头发"}},
     {},
     {{"乙丙丁", "己丁"},
      {"丙丁", "庚"},
      {"甲乙丙丁戊", "甲己丁戊"},
      {"乙丙丙丁", "己庚"},
      {"丙乙丙丁头发丙丁", "丙己丁头发庚"}},
     {{U"乙丙", U"己"}, {U"丙丁", U"庚"}}},
    // A longer key of the last step that changes nothing still wins where it stands, also
    // over a character the first step made into its last.
    {"a longer key of the last step that changes nothing",
     {{U"头发", U"头发"}},
     {{U"戊", U"丁"}},
     {{"乙丙丁", "乙丙丁"},
      {"乙丙戊", "乙丙丁"},
      {"乙丙甲", "己甲"},
      {"甲乙丙丁乙丙", "甲乙丙丁己"},
      {"乙丙乙丙戊头发", "己乙丙丁头发"}},
     {{U"乙丙", U"己"}, {U"乙丙丁", U"乙丙丁"}}},
    // Digits and spaces are cuts only where no key holds them.
    {"keys that hold a digit and a space",
     {{U"头发", U"头发"}, {U"3 头", U"三头"}},
     {{U"1乙", U"一乙"}},
     {{"a 3 头发, 3 头 1乙丙\n", "a 三头发, 三头 一己\n"},
      {"31乙丙 3 3 头丙丁", "3一己 3 三头庚"},
      {"乙丙 1\n乙丙丁", "己 1\n己丁"}},
     {{U"乙丙", U"己"}, {U"丙丁", U"庚"}, {U"一乙丙", U"一己"}}},
    // Keys that begin with ASCII letters, met inside runs of ASCII copied at once.
    {"keys that begin with ASCII letters",
     {{U"头发", U"头发"}},
     {},
     {{"aaaaB乙bbbbQQ甲cccc", "aaaaB丙bbbb企鹅甲cccc"},
      {"BQQ甲B", "B企鹅甲B"},
      {"B B乙 QQQ甲 ABCDEFGHIJKLMNOPQRSTUVWXYZ乙", "B B丙 Q企鹅甲 ABCDEFGHIJKLMNOPQRSTUVWXYZ乙"}},
     {{U"B乙", U"B丙"}, {U"QQ甲", U"企鹅甲"}}},
};

TEST(HandMadeChains, BothEnginesAsTheChain) {
  for (const HandMade& made : kChains) {
    const PhraseDictionary segmentation(made.segmentation), own(made.step), later(made.later);
    ConversionChain chain{&segmentation, {{&own, &segmentation}}};
    if (!made.later.empty()) chain.steps.push_back({&later});
    const PhraseEngine<GbkUnits> gbk(chain, GbkUnits(Sc2TcTable(), Cp936Descriptor()));
    const PhraseEngine<Utf8Units> utf8(chain, Utf8Units());
    for (const Case& c : made.cases) {
      ASSERT_EQ(testing::OverValidStretches(
                    c.in, [&](const std::u32string& text) { return ConvertText(chain, text); }),
                c.out)
          << made.what;
      // Long texts too: the room made ahead of the writes must hold every phrase.
      for (int times : {1, 1000}) {
        const std::string in = Repeated(c.in, times), out = Repeated(c.out, times);
        std::string ours = "kept";
        utf8.Apply(in, ours);
        EXPECT_TRUE(ours == "kept" + out) << made.what << ", UTF-8: " << c.in << " x" << times;
        ours = "kept";
        gbk.Apply(testing::Gbk(in), ours);
        EXPECT_TRUE(ours == "kept" + testing::Gbk(out))
            << made.what << ", GBK: " << c.in << " x" << times;
      }
    }
  }
}

}  // namespace
}  // namespace orvela
