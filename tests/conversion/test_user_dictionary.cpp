// The user's dictionary: how its files are read, and what it does to a conversion, in a
// UTF-8 mode and a GBK one, whole and in pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "conversion/chinese/chinese_variants.h"
#include "conversion/chinese/user_conversion.h"
#include "conversion/chinese/user_dictionary.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/mode_table.h"
#include "conversion/pipeline/run.h"
#include "test_run_support.h"
#include "tests/conversion/code_points.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;
using testing::ReadFile;
using testing::Utf8;
using testing::WriteFile;

std::string Entries(const std::vector<DictionaryEntry>& entries) {
  std::string out;
  for (const DictionaryEntry& e : entries) out += Utf8(e.key) + "=" + Utf8(e.value) + ";";
  return out;
}

TEST(UserDictionary, ReadsOpenccsTextFormat) {
  struct Case {
    std::string text, entries;
  } cases[] = {
      {"", ""},
      {"豆干\t豆干\n", "豆干=豆干;"},
      {"豆干\t豆干", "豆干=豆干;"},
      {"# 注释\n\n麦旋风\t冰炫風\n", "麦旋风=冰炫風;"},
      {"\xEF\xBB\xBF头\t首\r\n\r\n发\t髮 發\r\n", "头=首;发=髮;"},
      {"a b\tc d e\n", "a b=c;"},
      {" #x\ty\n", " #x=y;"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Entries(ParseUserDictionary(c.text, "d.txt")), c.entries) << c.text;
}

TEST(UserDictionary, AMalformedLineNamesTheFileAndLine) {
  struct Case {
    std::string text, message;
  } cases[] = {
      {"豆干\t豆干\n豆干 豆干\n", "词典文件 d.txt 第 2 行没有制表符分隔词语和替换词"},
      {"# 注释\n\n\t豆干\n", "词典文件 d.txt 第 3 行的词语为空"},
      {"豆干\t\n", "词典文件 d.txt 第 1 行的替换词为空"},
      {"豆干\t 豆干\n", "词典文件 d.txt 第 1 行的替换词为空"},
      {"a\tb\r\n" + Gbk("豆干\t豆干"), "词典文件 d.txt 第 2 行不是 UTF-8 文本"},
      {"# " + Gbk("注释") + "\n", "词典文件 d.txt 第 1 行不是 UTF-8 文本"},
  };
  for (const Case& c : cases) {
    try {
      ParseUserDictionary(c.text, "d.txt");
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(UserDictionary, LaterFilesWinOnEqualKeys) {
  testing::TempDir dir;
  WriteFile(dir / "a.txt", "豆干\t豆乾\n麦旋风\t冰炫風\n");
  WriteFile(dir / "b.txt", "豆干\t豆干\n");
  EXPECT_EQ(Entries(LoadUserDictionary({dir / "a.txt", dir / "b.txt"}).entries),
            "豆干=豆干;麦旋风=冰炫風;");
  EXPECT_EQ(Entries(LoadUserDictionary({dir / "b.txt", dir / "a.txt"}).entries),
            "豆干=豆乾;麦旋风=冰炫風;");
}

TEST(UserDictionary, AFileThatCannotBeReadIsAnError) {
  testing::TempDir dir;
  WriteFile(dir / "a.txt", "豆干\t豆干\n");
  for (const std::string& missing : {dir / "none.txt", dir.path().string()}) {
    try {
      LoadUserDictionary({dir / "a.txt", missing});
      ADD_FAILURE() << missing;
    } catch (const Error& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("Cannot open file " + missing + ": "))
          << e.what();
    }
  }
}

// A mode of the table with the user's dictionary in its Chinese step.
Conversion WithWords(ConversionMode mode, const std::vector<std::string>& texts,
                     const testing::TempDir& dir) {
  std::vector<std::string> files;
  for (const std::string& text : texts) {
    files.push_back(dir / ("d" + std::to_string(files.size()) + ".txt"));
    WriteFile(files.back(), text);
  }
  Conversion conversion = RowOf(mode);
  conversion.chinese = &WithUserDictionary(*conversion.chinese, files);
  return conversion;
}

struct Case {
  ConversionMode mode;
  std::vector<std::string> dictionaries;
  std::string in, without, with;  // in UTF-8; without the dictionaries, and with them
};

const Case kCases[] = {
    // A word mapped to itself is kept.
    {ConversionMode::RbUtf8Sc2Tc, {"豆干\t豆干\n"}, "买豆干。", "買豆乾。", "買豆干。"},
    {ConversionMode::RbUtf8Tc2Sc, {"豆乾\t豆乾\n"}, "買豆乾", "买豆干", "买豆乾"},
    // Inside a phrase of the configuration's that begins before it, a word is not looked for.
    {ConversionMode::RbUtf8Sc2Tc, {"豆干\t豆干\n"}, "吃豆干", "吃豆乾", "吃豆乾"},
    // Longer and shorter than its key.
    {ConversionMode::RbUtf8Sc2Tc, {"麦旋风\t冰炫風\n"}, "一杯麦旋风", "一杯麥旋風", "一杯冰炫風"},
    {ConversionMode::RbUtf8Sc2Tc, {"风\t大风吹\n"}, "台风", "颱風", "颱風"},
    {ConversionMode::RbUtf8Sc2Tc, {"软件\t軟體程式\n"}, "软件包", "軟件包", "軟體程式包"},
    // Shorter than the configuration's phrase at the same place, and longer.
    {ConversionMode::RbUtf8Sc2Tc, {"头\t首\n"}, "头发", "頭髮", "首發"},
    {ConversionMode::RbUtf8Sc2Tc, {"头发很\t髮很\n"}, "头发很长", "頭髮很長", "髮很長"},
    // Later files win.
    {ConversionMode::RbUtf8Sc2Tc, {"豆干\t豆腐\n", "豆干\t豆干\n"}, "豆干", "豆乾", "豆干"},
    {ConversionMode::RbUtf8Sc2Tc, {"豆干\t豆干\n", "豆干\t豆腐\n"}, "豆干", "豆乾", "豆腐"},
    // In the code pages too.
    {ConversionMode::RbGB2Big5, {"麦旋风\t冰炫風\n"}, "一杯麦旋风", "一杯麥旋風", "一杯冰炫風"},
    {ConversionMode::RbGB2GBK, {"豆干\t豆干\n"}, "买豆干。", "買豆乾。", "買豆干。"},
    {ConversionMode::RbBig52GB, {"豆乾\t豆乾\n"}, "買豆乾", "买豆干", "买豆乾"},
};

std::string Encoded(const Encoding& encoding, const std::string& utf8) {
  if (encoding == Utf8Descriptor()) return utf8;
  return encoding == Cp936Descriptor() ? Gbk(utf8) : Big5(utf8);
}

TEST(UserDictionary, ComesBeforeTheConfigurationsOwnWords) {
  for (const Case& c : kCases) {
    testing::TempDir dir;
    const Conversion conversion = WithWords(c.mode, c.dictionaries, dir);
    const std::string in = Encoded(*conversion.source, c.in);
    EXPECT_EQ(ApplyMode(c.mode, in), Encoded(*conversion.target, c.without)) << c.in;
    EXPECT_EQ(ApplyConversion(conversion, in), Encoded(*conversion.target, c.with))
        << c.in << " with " << c.dictionaries.back();
  }
}

// The phrase engine over the chain with the user's words gives the chain's own result.
TEST(UserDictionary, TheEngineConvertsAsTheChain) {
  testing::TempDir dir;
  const Conversion conversion =
      WithWords(ConversionMode::RbUtf8Sc2Tc, {"麦旋风\t冰炫風\n头\t首\n豆干\t豆干\n发\t髮\n"}, dir);
  const std::u32string text = U"头发麦旋风，吃豆干和方便面。台风发现头发里面干了，麦旋麦旋风风。";
  EXPECT_EQ(ApplyConversion(conversion, Utf8(text)),
            Utf8(ConvertText(UserChainOf(*conversion.chinese), text)));
}

// A replacement the later step would leave as it is anyway (人口) is not looked for in the
// text, yet where it is met it still hides the start of one that matters (口着, whose 着
// the step makes 著) from that step.
TEST(UserDictionary, AKeptWordThatChangesNothingStillHidesTheNextOne) {
  const std::string words = "甲乙\t人口\n丙丁\t口着\n";
  const std::u32string text = U"人口着，口着人。他着人口着急";
  const std::u32string expected = U"人口著，口着人。他著人口著急";
  for (ConversionMode mode : {ConversionMode::RbUtf8Sc2Tc, ConversionMode::RbGB2GBK}) {
    testing::TempDir dir;
    const Conversion conversion = WithWords(mode, {words}, dir);
    EXPECT_EQ(ConvertText(UserChainOf(*conversion.chinese), text), expected);
    EXPECT_EQ(ApplyConversion(conversion, Encoded(*conversion.source, Utf8(text))),
              Encoded(*conversion.target, Utf8(expected)))
        << RowOf(mode).name;
  }
}

// A kept replacement that begins where a configuration's key does and goes on further wins
// there (the longest key of the first dictionary with one), though it changes nothing.
TEST(UserDictionary, AKeptWordLongerThanTheConfigurationsKeyWins) {
  const std::u32string text = U"安装软件包。软件。";
  const std::u32string expected = U"安裝軟件包。軟體。";
  for (ConversionMode mode : {ConversionMode::RbUtf8Sc2Tc, ConversionMode::RbGB2GBK}) {
    testing::TempDir dir;
    WriteFile(dir / "d.txt", "甲乙\t軟件包\n");
    Conversion conversion = RowOf(mode);
    conversion.chinese = &WithUserDictionary(kS2twp, {dir / "d.txt"});
    EXPECT_EQ(ConvertText(UserChainOf(*conversion.chinese), text), expected);
    EXPECT_EQ(ApplyConversion(conversion, Encoded(*conversion.source, Utf8(text))),
              Encoded(*conversion.target, Utf8(expected)))
        << RowOf(mode).name;
  }
}

// Random texts of the user's words, their replacements, the configuration's keys and their
// parts, one after another: the engines give the chain's conversion, kept words that change
// nothing and keys taken as compiled among them. Kept words that change nothing overlap
// (他人, 人口, 人口多), so which of them the later step meets decides whether it meets 口着.
TEST(UserDictionary, RandomTextsOfTheWordsAsTheChain) {
  const std::string words =
      "甲乙\t軟件包\n丙丁\t口着\n甲丙\t人口\n软件\t软体\n豆干\t豆干\n乙丙\t他人\n乙丁\t人口多\n";
  const std::vector<std::u32string> pieces = {
      U"软件", U"包",   U"软",     U"件",   U"口",   U"着",   U"人",   U"他",
      U"安装", U"甲乙", U"丙丁",   U"甲丙", U"豆干", U"。",   U"文件", U"多",
      U"程序", U"网络", U"軟件包", U"口着", U"人口", U"头发", U"a",    U"他人"};
  std::mt19937 random(7);
  for (const ChineseConversion* base : {&kS2tw, &kS2twp}) {
    for (ConversionMode mode : {ConversionMode::RbUtf8Sc2Tc, ConversionMode::RbGB2GBK}) {
      testing::TempDir dir;
      WriteFile(dir / "d.txt", words);
      Conversion conversion = RowOf(mode);
      conversion.chinese = &WithUserDictionary(*base, {dir / "d.txt"});
      const ConversionChain& chain = UserChainOf(*conversion.chinese);
      for (int i = 0; i < 300; ++i) {
        std::u32string text;
        for (int n = 1 + static_cast<int>(random() % 12); n > 0; --n)
          text += pieces[random() % pieces.size()];
        const std::string in = Encoded(*conversion.source, Utf8(text));
        ASSERT_EQ(ApplyConversion(conversion, in),
                  Encoded(*conversion.target, Utf8(ConvertText(chain, text))))
            << base->config << ", " << RowOf(mode).name << ": " << Utf8(text);
      }
    }
  }
}

TEST(UserDictionary, TheSameFilesGiveTheSameConversion) {
  testing::TempDir dir;
  const Conversion a = WithWords(ConversionMode::RbUtf8Sc2Tc, {"豆干\t豆干\n"}, dir);
  const Conversion b = WithWords(ConversionMode::RbUtf8Sc2Tc, {"豆干\t豆干\n"}, dir);
  const Conversion c = WithWords(ConversionMode::RbUtf8Sc2Tc, {"豆干\t豆腐\n"}, dir);
  EXPECT_EQ(a.chinese, b.chinese);
  EXPECT_NE(a.chinese, c.chinese);
}

// Pieces cut anywhere, around words whose replacement is longer or shorter than the key.
TEST(UserDictionary, TheRunInPiecesGivesTheWholeTextsBytes) {
  const std::string words = "麦旋风\t冰炫風\n软件\t軟體程式\n头发很\t髮\n";
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "一杯麦旋风和软件包，头发很长头发很短。\n麦旋风软件头发很麦旋";
  for (ConversionMode mode : {ConversionMode::RbUtf8Sc2Tc, ConversionMode::RbGB2Big5}) {
    testing::TempDir dir;
    const Conversion conversion = WithWords(mode, {words}, dir);
    const std::string in = Encoded(*conversion.source, text);
    const std::string whole = ApplyConversion(conversion, in);
    ASSERT_NE(whole, ApplyMode(mode, in));
    for (std::size_t size : {1, 5, 7, 16, 64}) {
      const std::string path = dir / "a.txt";
      WriteFile(path, in);
      const RunReport report =
          RunConversion({path}, conversion, {.pieces = {.pieceSize = size}, .threads = 1});
      EXPECT_EQ(report.converted, 1u) << size;
      EXPECT_TRUE(ReadFile(path) == whole) << RowOf(mode).name << ", pieces of " << size;
    }
  }
}

}  // namespace
}  // namespace orvela
