// Every configuration OpenCC's data holds, read from its file, against OpenCC's own
// library run on the same text: over code points, through the UTF-8 engine and through
// the GBK engine, on real text and on mixes of phrases that change the number of
// characters.
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.h"
#include "conversion/chinese/chinese_conversion.h"
#include "conversion/chinese/opencc_config.h"
#include "conversion/chinese/opencc_dictionary.h"
#include "conversion/chinese/phrase_chain.h"
#include "tests/conversion/code_points.h"
#include "tests/conversion/fortunes.h"
#include "tests/conversion/test_transforms_text.h"
#include "tests/conversion/utf8_reference.h"
#include "tests/support/opencc_reference.h"

namespace orvela {
namespace {

const testing::OpenccReference& OpenCC(const std::string& name) {
  static std::map<std::string, std::unique_ptr<testing::OpenccReference>> converters;
  auto& converter = converters[name];
  if (!converter) converter = std::make_unique<testing::OpenccReference>(name);
  return *converter;
}

using testing::Chars;
using testing::Utf8;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at <= text.size();) {
    std::size_t stop = text.find('\n', at);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(at, stop - at));
    at = stop + 1;
  }
  return lines;
}

struct Config {
  const char* name;
  bool toTraditional;
  // What makes its input from the simplified corpus: OpenCC's configurations in turn.
  std::vector<std::string> feed;
};

const Config kConfigs[] = {
    {"s2t", true, {}},           {"s2tw", true, {}},
    {"s2twp", true, {}},         {"s2hk", true, {}},
    {"t2s", false, {"s2t"}},     {"tw2s", false, {"s2tw"}},
    {"tw2sp", false, {"s2twp"}}, {"hk2s", false, {"s2hk"}},
    {"s2hkp", true, {}},         {"hk2sp", false, {"s2hkp"}},
    {"t2tw", true, {"s2t"}},     {"tw2t", true, {"s2tw"}},
    {"t2hk", true, {"s2t"}},     {"hk2t", true, {"s2hk"}},
    {"t2jp", false, {"s2t"}},    {"jp2t", true, {"s2t", "t2jp"}},
};

// A slice of the corpus: every sort of text it has, in a fraction of the time.
const std::string& Corpus() {
  static const std::string corpus = [] {
    std::string text;
    const std::vector<std::string> fortunes = testing::Fortunes();
    for (std::size_t i = 0; i < fortunes.size(); i += 3) text += fortunes[i];
    return text;
  }();
  return corpus;
}

const std::string& Input(const Config& config) {
  static std::map<std::vector<std::string>, std::string> inputs;
  std::string& input = inputs[config.feed];
  if (input.empty()) {
    input = Corpus();
    for (const std::string& name : config.feed) input = OpenCC(name).Convert(input);
  }
  return input;
}

std::string ThroughEngine(const Config& config, const Encoding& encoding, std::string_view text) {
  std::string out;
  ChineseStep(ChineseConversion{config.name, config.toTraditional}, CharMapping::kPhrases, encoding,
              encoding)
      .append(text, out);
  return out;
}

// Ours against OpenCC's, line by line (a line of another length counts that difference
// too); prints the figures.
long Differences(const std::string& what, const std::string& ours, const std::string& theirs) {
  const std::vector<std::string> a = Lines(ours), b = Lines(theirs);
  EXPECT_EQ(a.size(), b.size()) << what;
  long differences = 0;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const std::u32string x = Chars(a[i]), y = Chars(b[i]);
    characters += y.size();
    long here = static_cast<long>(std::max(x.size(), y.size()) - std::min(x.size(), y.size()));
    for (std::size_t k = 0; k < std::min(x.size(), y.size()); ++k) here += x[k] != y[k];
    if (here && differences < 5) ADD_FAILURE() << what << ": " << a[i] << " for " << b[i];
    differences += here;
  }
  std::printf("%s: %zu characters, %ld differ from OpenCC\n", what.c_str(), characters,
              differences);
  return differences;
}

TEST(OpenccConfigs, EveryConfigurationOverTheCorpusAsOpenCC) {
  ASSERT_GT(Corpus().size(), 500000u);
  for (const Config& config : kConfigs) {
    const std::string& input = Input(config);
    const std::string theirs = OpenCC(config.name).Convert(input);
    const std::string name = config.name;
    EXPECT_EQ(Differences(name + ", code points",
                          Utf8(ConvertText(ChainFromConfig(name), Chars(input))), theirs),
              0);
    EXPECT_EQ(Differences(name + ", UTF-8", ThroughEngine(config, Utf8Descriptor(), input), theirs),
              0);
  }
}

// The lines that GBK holds through the GBK engine: wherever GBK holds OpenCC's whole
// line too, ours decoded is that line.
TEST(OpenccConfigs, GbkEngineAsOpenCCWhereGbkHoldsTheOutput) {
  for (const Config& config : kConfigs) {
    std::string held, gbk;
    std::vector<std::string> input = Lines(Input(config));
    if (input.back().empty()) input.pop_back();
    const long total = static_cast<long>(input.size());
    long lines = 0, inputs = 0;
    for (const std::string& line : input) {
      try {
        gbk += testing::Gbk(line) + "\n";
        held += line + "\n";
        ++inputs;
      } catch (const std::runtime_error&) {
      }
    }
    const std::vector<std::string> ours = Lines(ThroughEngine(config, Cp936Descriptor(), gbk)),
                                   theirs = Lines(OpenCC(config.name).Convert(held));
    ASSERT_EQ(ours.size(), theirs.size()) << config.name;
    long differences = 0;
    for (std::size_t i = 0; i + 1 < theirs.size(); ++i) {  // the last is after the last break
      try {
        testing::Gbk(theirs[i]);
      } catch (const std::runtime_error&) {
        continue;
      }
      ++lines;
      const std::string mine = testing::Decode("windows-936-2000", ours[i]);
      if (mine != theirs[i] && differences++ < 5)
        ADD_FAILURE() << config.name << ", GBK: " << mine << " for " << theirs[i];
    }
    std::printf(
        "%s, GBK: %ld of %ld lines in GBK, %ld of them (%.1f%% of all) with OpenCC's "
        "output too, %ld differ\n",
        config.name, inputs, total, lines, 100.0 * static_cast<double>(lines) / total, differences);
    EXPECT_EQ(differences, 0) << config.name;
    EXPECT_GT(lines, total / 2) << config.name;
  }
}

struct Case {
  const char* config;
  const char* in;
  const char* out;
};

// OpenCC's answers where a phrase changes its number of characters or holds ASCII, a
// character becomes two, and some of Japan's forms.
const Case kCases[] = {
    {"s2twp", "互联网", "網際網路"},
    {"s2twp", "U盘", "隨身碟"},
    {"s2twp", "插上U盘", "插上隨身碟"},
    {"s2twp", "SQL注入", "SQL隱碼攻擊"},
    {"s2twp", "PN结", "PN接面"},
    {"tw2sp", "隨身碟", "U盘"},
    {"tw2sp", "SQL隱碼攻擊", "SQL注入"},
    {"tw2sp", "PN接面", "PN结"},
    {"tw2sp", "的PN接面", "的PN结"},
    {"tw2sp", "埠", "端口"},
    {"tw2sp", "通訊埠", "通信端口"},
    {"s2twp", "鼠标", "滑鼠"},
    {"s2twp", "我用鼠标上互联网", "我用滑鼠上網際網路"},
    {"s2twp", "打印机和出租车的软件信息", "印表機和計程車的軟體資訊"},
    {"tw2sp", "網際網路", "互联网"},
    {"tw2sp", "我用滑鼠上網際網路", "我用鼠标上互联网"},
    {"tw2sp", "印表機和計程車的軟體資訊", "打印机和出租车的软件信息"},
    {"t2jp", "國語的氣", "国語的気"},
    {"jp2t", "国語的気", "國語的氣"},
};

TEST(OpenccConfigs, PhrasesOfOtherLengthsAsOpenCC) {
  for (const Case& c : kCases) {
    const std::string name = c.config;
    const Config config{c.config, name.starts_with("s2") || name.starts_with("jp"), {}};
    ASSERT_EQ(OpenCC(c.config).Convert(c.in), c.out) << c.config << ": " << c.in;
    EXPECT_EQ(Utf8(ConvertText(ChainFromConfig(c.config), Chars(c.in))), c.out) << c.config;
    EXPECT_EQ(ThroughEngine(config, Utf8Descriptor(), c.in), c.out) << c.config << ": " << c.in;
    EXPECT_EQ(ThroughEngine(config, Cp936Descriptor(), testing::Gbk(c.in)), testing::Gbk(c.out))
        << c.config << ": " << c.in;
  }
}

// Random mixes of phrases that grow or shrink, their pieces, words whose characters
// depend on their neighbours, ASCII and line breaks: both engines as OpenCC at every
// cut.
TEST(OpenccConfigs, MixesOfPhrasesOfOtherLengthsAsOpenCC) {
  const std::vector<std::string> pieces = {
      "互联网", "互联", "网",       "鼠标", "鼠",   "标",       "打印机", "出租车",
      "软件",   "信息", "網際網路", "網際", "網路", "滑鼠",     "印表機", "計程車",
      "軟體",   "資訊", "头发",     "頭髮", "著名", "一口吃個", "乾隆",   "里面",
      "面条",   "\n",   "abc ",     "，",   "的",   "了"};
  unsigned seed = 5;
  for (const char* name : {"s2twp", "tw2sp"}) {
    const Config config{name, name[0] == 's', {}};
    for (int round = 0; round < 300; ++round) {
      std::string text;
      for (int i = 0; i < 1 + round % 25; ++i) {
        seed = seed * 1103515245 + 12345;
        text += pieces[(seed >> 16) % pieces.size()];
      }
      const std::string theirs = OpenCC(name).Convert(text);
      ASSERT_EQ(ThroughEngine(config, Utf8Descriptor(), text), theirs) << name << ": " << text;
      ASSERT_EQ(ThroughEngine(config, Cp936Descriptor(), testing::Gbk(text)), testing::Gbk(theirs))
          << name << ": " << text;
    }
  }
}

// What the current release does beyond plain phrases: compatibility ideographs normalized
// before all else (車 U+F902, 郎 U+F92C, 兀 U+FA0C in GBK, 𥉉 U+2F8E0 above the BMP), a
// description sequence kept whole where it begins (its parts unconverted, no phrase found
// inside it, nested, cut short at the end, with ASCII parts), union dictionaries (the
// longest key of either), phrases holding '-' and ASCII. Every offered configuration, over
// code points, UTF-8 and GBK, as OpenCC's library.
TEST(OpenccConfigs, WhatTheCurrentReleaseAddsAsOpenCC) {
  const std::vector<std::string> texts = {
      "汽\uF902和\uF92C中与汽車",
      "\uFA0C头发\uFA0C",
      "\U0002F8E0发财",
      "⿰氵马上",
      "马上⿰氵马上好",
      "⿱⿰马马马上面条",
      "头发⿰马",
      "⿰",
      "⿰a马上",
      "⿰\n马上",
      "⿲马马马马上",
      "⿾马上⿿头发",
      "里姆斯基-科萨科夫",
      "SQL注入和U盘",
      "控制台和鼠标",
      "想象并包含游标",
      "乾隆和乾燥",
      "著名的他著",
  };
  for (const Config& config : kConfigs) {
    for (const std::string& text : texts) {
      std::string input = text;
      for (const std::string& name : config.feed) input = OpenCC(name).Convert(input);
      const std::string theirs = OpenCC(config.name).Convert(input);
      EXPECT_EQ(Utf8(ConvertText(ChainFromConfig(config.name), Chars(input))), theirs)
          << config.name << ": " << input;
      EXPECT_EQ(ThroughEngine(config, Utf8Descriptor(), input), theirs)
          << config.name << ": " << input;
      EXPECT_EQ(ThroughEngine(config, Utf8Descriptor(), "前" + input + "后"),
                OpenCC(config.name).Convert("前" + input + "后"))
          << config.name << ": " << input;
      try {
        const std::string gbkIn = testing::Gbk(input), gbkOut = testing::Gbk(theirs);
        EXPECT_EQ(ThroughEngine(config, Cp936Descriptor(), gbkIn), gbkOut)
            << config.name << ", GBK: " << input;
      } catch (const std::runtime_error&) {
        // GBK lacks the input or OpenCC's output.
      }
    }
  }
}

// Random texts of those pieces, cut wherever the step says it may be: each piece converted
// alone gives the whole text's bytes, which are OpenCC's.
TEST(OpenccConfigs, PiecesCutWhereTheStepSaysGiveOpenCCsWholeText) {
  const std::vector<std::string> pieces = {
      "\uF902", "\uF92C", "汽车",     "⿰",   "氵",        "马上", "头发", "软件",
      "鼠标",   "互联网", "里姆斯基", "-",    "科萨科夫",  "SQL",  "注入", "U盘",
      "乾隆",   "著名",   "的",       "了",   "網際網路",  "滑鼠", "\n",   " ",
      "，",     "⿱",     "面条",     "发财", "\U0002F8E0"};
  unsigned seed = 11;
  for (const char* name : {"s2twp", "tw2sp", "s2t", "t2s", "s2hkp"}) {
    const Config config{name, name[0] == 's', {}};
    const TextStep step = ChineseStep(ChineseConversion{name, config.toTraditional},
                                      CharMapping::kPhrases, Utf8Descriptor(), Utf8Descriptor());
    ASSERT_TRUE(step.cut) << name;
    for (int round = 0; round < 20; ++round) {
      std::string text;
      while (text.size() < 3000) {
        seed = seed * 1103515245 + 12345;
        text += pieces[(seed >> 16) % pieces.size()];
      }
      std::string whole, parts;
      step.append(text, whole);
      ASSERT_EQ(whole, OpenCC(name).Convert(text)) << name;
      std::string_view rest = text;
      int cuts = 0;
      while (!rest.empty()) {
        const std::size_t cut = step.cut(rest);
        const std::size_t taken = cut == 0 ? rest.size() : cut;
        step.append(rest.substr(0, taken), parts);
        rest.remove_prefix(taken);
        cuts += cut != 0;
      }
      EXPECT_GT(cuts, 0) << name;
      ASSERT_TRUE(parts == whole) << name << ": " << text;
    }
  }
}

// One dictionary is one PhraseDictionary: in the segmentation and in a step of one
// chain (the engines rely on it), and across chains.
TEST(OpenccConfigs, OneDictionaryWhereverItStands) {
  const ConversionChain &s2t = ChainFromConfig("s2t"), &s2twp = ChainFromConfig("s2twp");
  ASSERT_EQ(s2t.steps.size(), 1u);
  ASSERT_EQ(s2twp.steps.size(), 2u);
  // The union of the two phrase dictionaries is one, then the characters.
  EXPECT_EQ(s2t.steps[0].size(), 2u);
  // s2t has no segmentation: its first member's keys segment alike.
  EXPECT_EQ(s2t.segmentation, s2t.steps[0][0]);
  EXPECT_EQ(s2twp.segmentation, s2t.segmentation);
  EXPECT_EQ(s2twp.steps[0], s2t.steps[0]);
  ASSERT_EQ(s2twp.steps[1].size(), 3u);
  EXPECT_NE(s2twp.steps[1][0], s2twp.steps[1][1]);
  EXPECT_EQ(s2twp.normalization, s2t.normalization);
  EXPECT_EQ(&ChainFromConfig("s2t"), &s2t);
}

// What the run relies on when it cuts text after a byte below 0x40 other than '-': no key of
// any configuration holds another character below U+0040.
TEST(OpenccConfigs, NoKeyHoldsACharacterBelow0x40ButTheHyphen) {
  for (const Config& config : kConfigs) {
    const ConversionChain& chain = ChainFromConfig(config.name);
    std::vector<const PhraseDictionary*> dicts = {chain.segmentation};
    for (const auto& group : chain.steps) dicts.insert(dicts.end(), group.begin(), group.end());
    for (const PhraseDictionary* dict : dicts) {
      ASSERT_FALSE(dict->Entries().empty()) << config.name;
      for (const DictionaryEntry& e : dict->Entries())
        for (char32_t c : e.key)
          ASSERT_TRUE(c >= 0x40 || c == '-') << config.name << ": " << Utf8(e.key);
    }
  }
}

TEST(OpenccConfigs, AMissingConfigurationCannotBeOpened) {
  try {
    ChainFromConfig("no-such-config");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              std::string("Cannot open file ") + OpenccDataFolder() + "no-such-config.json");
  }
}

}  // namespace
}  // namespace orvela
