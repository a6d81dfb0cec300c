// The phrase engine on chains whose phrases change the number of characters (OpenCC's
// s2twp and tw2sp, and a small chain made for it): in UTF-8 exactly as the chain over
// code points, in cp936 the same wherever cp936 holds the chain's form.
#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conversion/chinese/char_map_table.h"
#include "conversion/chinese/gbk_units.h"
#include "conversion/chinese/opencc_config.h"
#include "conversion/chinese/phrase_chain.h"
#include "conversion/chinese/phrase_engine.h"
#include "conversion/chinese/utf8_units.h"
#include "conversion/encodings/encoding.h"
#include "conversion/encodings/icu_codepage.h"
#include "tests/conversion/code_points.h"
#include "tests/conversion/fortunes.h"
#include "tests/conversion/test_transforms_text.h"
#include "tests/support/opencc_reference.h"

namespace orvela {
namespace {

using testing::Chars;
using testing::Utf8;

// A chain and the dictionaries it points to.
struct OwnedChain {
  std::vector<std::unique_ptr<PhraseDictionary>> dicts;
  ConversionChain chain;
  const PhraseDictionary* Add(std::vector<DictionaryEntry> entries) {
    dicts.push_back(std::make_unique<PhraseDictionary>(std::move(entries)));
    return dicts.back().get();
  }
};

std::vector<DictionaryEntry> Entries(
    std::initializer_list<std::pair<const char*, const char*>> kv) {
  std::vector<DictionaryEntry> out;
  for (const auto& [k, v] : kv) out.push_back({Chars(k), Chars(v)});
  return out;
}

// Segmentation and a first step as s2twp's, then a step whose phrases grow (互聯網 ->
// 網際網路, 長長 -> ten characters), shrink (網路 -> 網), and change a character alone
// into several (個 -> 個個個); 𠀀 and 𠀁 are beyond cp936.
const ConversionChain& MadeChain() {
  static const OwnedChain owned = [] {
    OwnedChain made;
    OwnedChain* o = &made;
    const PhraseDictionary* seg = o->Add(Entries({{"互联网", "互聯網"},
                                                  {"鼠标", "鼠標"},
                                                  {"软件", "軟件"},
                                                  {"网络", "網絡"},
                                                  {"长长", "長長"},
                                                  {"芯片", "芯片"},
                                                  {"硬盘", "硬盤"}}));
    const PhraseDictionary* chars = o->Add(Entries({{"联", "聯"},
                                                    {"网", "網"},
                                                    {"标", "標"},
                                                    {"软", "軟"},
                                                    {"个", "個"},
                                                    {"络", "絡"},
                                                    {"长", "長"},
                                                    {"视", "視"},
                                                    {"频", "頻"},
                                                    {"盘", "盤"}}));
    const PhraseDictionary* tw = o->Add(Entries({{"互聯網", "網際網路"},
                                                 {"軟件", "軟體"},
                                                 {"鼠標", "滑鼠"},
                                                 {"視頻", "視訊"},
                                                 {"網絡", "網路"},
                                                 {"網路", "網"},
                                                 {"個", "個個個"},
                                                 {"長長", "長長長長長長長長長長"},
                                                 {"芯片", "晶片𠀀"},
                                                 {"硬盤", "硬𠀁"}}));
    o->chain = {seg, {{seg, chars}, {tw}}};
    return made;  // the dictionaries stay where they are
  }();
  return owned.chain;
}

std::string InUtf8(const PhraseEngine<Utf8Units>& engine, std::string_view utf8) {
  std::string out = "kept ";
  engine.Apply(utf8, out);
  EXPECT_EQ(out.substr(0, 5), "kept ");
  return out.substr(5);
}

std::string InGbk(const PhraseEngine<GbkUnits>& engine, std::string_view gbk) {
  std::string out = "kept ";
  engine.Apply(gbk, out);
  EXPECT_EQ(out.substr(0, 5), "kept ");
  return out.substr(5);
}

TEST(PhraseEngine, MadeChainChangesLengthsAsTheChain) {
  const ConversionChain& chain = MadeChain();
  const PhraseEngine<Utf8Units> utf8(chain, Utf8Units());
  const PhraseEngine<GbkUnits> gbk(chain, GbkUnits(Sc2TcTable(), Cp936Descriptor()));
  const std::vector<std::string> pieces = {
      "互联网", "互联", "网", "网络", "鼠标", "鼠", "软件", "软", "个", "长长",   "长",
      "视频",   "视",   "频", "络",   "联",   "\n", "ab ",  "。", "他", "长长长", "互联网络"};
  unsigned seed = 7;
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int length = 1 + static_cast<int>(seed % 60);
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245 + 12345;
      text += pieces[(seed >> 16) % pieces.size()];
    }
    const std::string expected = Utf8(ConvertText(chain, Chars(text)));
    ASSERT_EQ(InUtf8(utf8, text), expected) << text;
    ASSERT_EQ(InGbk(gbk, testing::Gbk(text)), testing::Gbk(expected)) << text;
  }
}

// Where cp936 lacks the chain's form: a phrase that keeps its number of characters
// falls back character by character, one that changes it writes '?'.
TEST(PhraseEngine, FormsTheTargetLacks) {
  const ConversionChain& chain = MadeChain();
  const PhraseEngine<Utf8Units> utf8(chain, Utf8Units());
  const PhraseEngine<GbkUnits> gbk(chain, GbkUnits(Sc2TcTable(), Cp936Descriptor()));
  struct Case {
    const char* text;
    const char* utf8;
    const char* gbk;  // as UTF-8
  };
  const Case cases[] = {
      {"芯片", "晶片𠀀", "晶片?"},
      {"硬盘", "硬𠀁", "硬盤"},
      {"芯片长长芯片", "晶片𠀀長長長長長長長長長長晶片𠀀", "晶片?長長長長長長長長長長晶片?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InUtf8(utf8, c.text), c.utf8) << c.text;
    EXPECT_EQ(InGbk(gbk, testing::Gbk(c.text)), testing::Gbk(c.gbk)) << c.text;
  }
}

// Output that grows five times over, longer than any room kept for two bytes a byte.
TEST(PhraseEngine, LongGrowthHasRoom) {
  const ConversionChain& chain = MadeChain();
  const PhraseEngine<Utf8Units> utf8(chain, Utf8Units());
  const PhraseEngine<GbkUnits> gbk(chain, GbkUnits(Sc2TcTable(), Cp936Descriptor()));
  for (const char* unit : {"长长", "个", "个长长"})
    for (int n : {1, 2, 3, 5, 8, 13, 100, 1000}) {
      std::string text;
      for (int i = 0; i < n; ++i) text += unit;
      const std::string expected = Utf8(ConvertText(chain, Chars(text)));
      EXPECT_EQ(InUtf8(utf8, text), expected) << unit << " x " << n;
      EXPECT_EQ(InGbk(gbk, testing::Gbk(text)), testing::Gbk(expected)) << unit << " x " << n;
    }
}

const ConversionChain& S2twp() {
  return ChainFromConfig("s2twp");
}
const ConversionChain& Tw2sp() {
  return ChainFromConfig("tw2sp");
}

// Ours in cp936 against the chain's characters: as many, and the same wherever cp936
// and the code page the text goes on to hold the chain's.
long GbkDifferences(const std::u32string& ours, const std::u32string& chain, const char* fit) {
  EXPECT_EQ(ours.size(), chain.size());
  IcuCodePage gbk(kCp936), target(fit);
  long differences = 0;
  for (std::size_t i = 0; i < std::min(ours.size(), chain.size()); ++i)
    if (ours[i] != chain[i] && gbk.Encode(chain[i], false) && target.Encode(chain[i], false) &&
        differences++ < 5)
      ADD_FAILURE() << Utf8(chain.substr(i > 8 ? i - 8 : 0, 16)) << " has "
                    << Utf8(ours.substr(i, 1)) << " for " << Utf8(chain.substr(i, 1));
  return differences;
}

TEST(PhraseEngine, WholeCorpusWithOpenccLengthChangingConfigs) {
  const testing::OpenccReference s2twp("s2twp");
  const testing::OpenccReference tw2sp("tw2sp");
  // The fortunes that cp936 holds, and those of their s2twp forms that it holds.
  std::string simplified, taiwan;
  for (const std::string& f : testing::Fortunes()) try {
      testing::Gbk(f);
      simplified += f;
      const std::string t = s2twp.Convert(f);
      testing::Gbk(t);
      taiwan += t;
    } catch (const std::runtime_error&) {
    }
  ASSERT_GT(taiwan.size(), 500000u);
  struct Config {
    const char* name;
    const ConversionChain& chain;
    const testing::OpenccReference& opencc;
    const std::string& text;
    const ByteTable& byChar;
  };
  for (const Config& config : {Config{"s2twp", S2twp(), s2twp, simplified, Sc2TcTable()},
                               Config{"tw2sp", Tw2sp(), tw2sp, taiwan, Tc2ScTable()}}) {
    const std::u32string expected = ConvertText(config.chain, Chars(config.text));
    ASSERT_EQ(Utf8(expected), config.opencc.Convert(config.text)) << config.name;
    const PhraseEngine<Utf8Units> utf8(config.chain, Utf8Units());
    EXPECT_TRUE(InUtf8(utf8, config.text) == Utf8(expected)) << config.name;
    const std::string source = testing::Gbk(config.text);
    for (const auto& [fit, page] :
         {std::pair{&Cp936Descriptor(), kCp936}, std::pair{&Cp950Descriptor(), kCp950}}) {
      const PhraseEngine<GbkUnits> gbk(config.chain, GbkUnits(config.byChar, *fit));
      const std::u32string ours = Chars(testing::Decode(kCp936, InGbk(gbk, source)));
      EXPECT_EQ(GbkDifferences(ours, expected, page), 0) << config.name << " to " << page;
    }
  }
}

}  // namespace
}  // namespace orvela
