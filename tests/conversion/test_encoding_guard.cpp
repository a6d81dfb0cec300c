// The encoding guard on its own: what it refuses and why, and how it fares on
// real text of every length (fortunes-zh in GB2312, GBK-traditional and Big5).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "conversion/detect/encoding_guard.h"
#include "conversion/pipeline/mode_table.h"
#include "tests/conversion/fortunes.h"
#include "tests/conversion/test_transforms_text.h"
#include "tests/support/opencc_reference.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;
const Encoding& kGbk = Cp936Descriptor();
const Encoding& kBig5 = Cp950Descriptor();
const Encoding& kUtf8 = Utf8Descriptor();

const std::string kSimplified = "简体中文的编码转换，是一件要小心的事情。我们先备份原文件。\n";
const std::string kTraditional = "繁體中文的編碼轉換，是一件要小心的事情。我們先備份原文件。\n";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

TEST(EncodingGuard, ModesReadTheirSourceCodePage) {
  using M = ConversionMode;
  for (M mode : {M::RbGB2GBK, M::RbGBK2GB, M::RbGB2Big5, M::RbGBK2Big5, M::RbGB2Utf8})
    EXPECT_EQ(RowOf(mode).source, &kGbk) << RowOf(mode).name;
  for (M mode : {M::RbBig52GB, M::RbBig52GBK, M::RbBig52Utf8})
    EXPECT_EQ(RowOf(mode).source, &kBig5) << RowOf(mode).name;
  for (M mode : {M::RbUtf82GB, M::RbUtf82Big5, M::RbUtf8Sc2Tc, M::RbUtf8Tc2Sc})
    EXPECT_EQ(RowOf(mode).source, &kUtf8) << RowOf(mode).name;
}

TEST(EncodingGuard, RefusesWithTheReason) {
  std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
  for (char c : std::string("abc")) {
    utf16le += std::string{c, '\0'};
    utf16be += std::string{'\0', c};
  }
  std::string random;
  unsigned seed = 5;
  for (int i = 0; i < 4000; ++i) {
    seed = seed * 1103515245 + 12345;
    random += static_cast<char>(1 + (seed >> 16) % 255);
  }
  struct Case {
    const char* name;
    std::string text;
    const Encoding& source;
    std::optional<std::string> reason;
  } cases[] = {
      {"ascii", "plain text\r\n", kGbk, std::nullopt},
      {"empty", "", kBig5, std::nullopt},
      {"gb2312", Gbk(kSimplified), kGbk, std::nullopt},
      {"gbk traditional", Gbk(kTraditional), kGbk, std::nullopt},
      {"big5", Big5(kTraditional), kBig5, std::nullopt},
      {"utf-8 bom", "\xEF\xBB\xBF" + kSimplified, kGbk,
       "以 UTF-8 字节顺序标记开头，是 UTF-8 文本，不是 GBK 文本"},
      {"utf-8", kSimplified, kGbk, "是 UTF-8 文本，不是 GBK 文本"},
      {"utf-8 as big5", kTraditional, kBig5, "是 UTF-8 文本，不是 Big5 文本"},
      {"utf-8 latin",
       "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
       "e\n",
       kGbk, "是 UTF-8 文本，不是 GBK 文本"},
      {"utf-16le", utf16le, kGbk, "以 UTF-16 字节顺序标记开头，是 UTF-16 文本，不是 GBK 文本"},
      {"utf-16be", utf16be, kBig5, "以 UTF-16 字节顺序标记开头，是 UTF-16 文本，不是 Big5 文本"},
      {"utf-32le", std::string("\xFF\xFE\0\0a\0\0\0", 8), kGbk,
       "以 UTF-32 字节顺序标记开头，是 UTF-32 文本，不是 GBK 文本"},
      // A lead byte before a byte that cannot follow it.
      {"invalid gbk", "ab" + Gbk("中文") + "\x81 x\x81\x7F", kGbk,
       "含有 2 处 GBK 中无效的字节序列，第一处位于第 6 字节"},
      {"gbk trails in big5", Gbk("汉字") + "\xB0\x80", kBig5,
       "含有 1 处 Big5 中无效的字节序列，第一处位于第 4 字节"},
      {"big5 in a gbk mode", Big5(Repeat(kTraditional, 3)), kGbk,
       "看来是 Big5 文本，不是 GBK 文本"},
      {"gb2312 in a big5 mode", Gbk(Repeat(kSimplified, 3)), kBig5,
       "看来是 GBK 文本，不是 Big5 文本"},
      // Short texts: common characters in the other code page, rare ones in its own.
      {"short big5 in a gbk mode", Big5("頭髮很長。\n軟體開發。\n"), kGbk,
       "看来是 Big5 文本，不是 GBK 文本"},
      {"short gbk in a big5 mode", Gbk("我们的软件很好用。"), kBig5,
       "看来是 GBK 文本，不是 Big5 文本"},
      {"two gbk hanzi in a big5 mode", Gbk("中文"), kBig5, "看来是 GBK 文本，不是 Big5 文本"},
      {"a gbk line in a big5 mode", Gbk("使用 apt 命令安装软件包。"), kBig5,
       "看来是 GBK 文本，不是 Big5 文本"},
      {"gbk converted once already", Big5("中華人民共和國"), kGbk,
       "看来是 Big5 文本，不是 GBK 文本"},
      {"gbk traditional in a big5 mode", Gbk(Repeat(kTraditional, 3)), kBig5,
       "含有 6 处 Big5 中无效的字节序列，第一处位于第 10 字节"},
      // UTF-8 modes: real UTF-8 passes, with or without its mark.
      {"utf-8 in a utf-8 mode", kSimplified, kUtf8, std::nullopt},
      {"utf-8 with its mark", "\xEF\xBB\xBF" + kTraditional, kUtf8, std::nullopt},
      {"ascii in a utf-8 mode", "plain text\r\n", kUtf8, std::nullopt},
      {"utf-16 in a utf-8 mode", utf16le, kUtf8,
       "以 UTF-16 字节顺序标记开头，是 UTF-16 文本，不是 UTF-8 文本"},
      {"gb2312 in a utf-8 mode", Gbk(kSimplified), kUtf8, "看来是 GBK 文本，不是 UTF-8 文本"},
      {"big5 in a utf-8 mode", Big5(kTraditional), kUtf8, "看来是 Big5 文本，不是 UTF-8 文本"},
      {"invalid utf-8", "ab\xFF\xFE" + kSimplified + "\xC0\xAF", kUtf8,
       "含有 4 处 UTF-8 中无效的字节序列，第一处位于第 2 字节"},
      {"utf-8 cut at the end", kSimplified + "\xE4\xB8", kUtf8,
       "含有 1 处 UTF-8 中无效的字节序列，第一处位于第 " + std::to_string(kSimplified.size()) +
           " 字节"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodingProblem(c.text, c.source), c.reason) << c.name;
  EXPECT_NE(EncodingProblem(random, kGbk), std::nullopt);
  EXPECT_NE(EncodingProblem(random, kBig5), std::nullopt);
}

// Fed in two parts cut at every offset, or a byte at a time, the guard gives the verdict it
// gives the whole text: cuts fall inside UTF-8 sequences, double-byte units, byte-order marks
// and beside the letters that make a two-byte sequence likely.
TEST(EncodingGuard, PiecesOfAnySizeGiveTheWholeTextsVerdict) {
  const std::string texts[] = {
      "\xEF\xBB\xBF" + kSimplified,
      std::string("\xFF\xFE\0\0a\0\0\0", 8),
      std::string("\xFF\xFE"
                  "a\0",
                  4),
      kSimplified + "caf\xC3\xA9",
      "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
      "e\n",
      "x\xC3\xA9 \xC3\xA9y \xC3\xA9",
      "ab" + Gbk("中文") + "\x81 x\x81\x7F",
      Gbk("汉字") + "\xB0\x80",
      Big5(Repeat(kTraditional, 3)),
      Gbk(Repeat(kSimplified, 3)),
      Gbk(Repeat(kTraditional, 3)) + "\x81",
      "plain text\r\n",
      "ab\xFF\xFE" + kSimplified + "\xC0\xAF\xE4\xB8",
      Gbk("鲁迅"),
      Big5("頭髮很長。\n軟體開發。\n"),
      Gbk("中文"),
  };
  for (const std::string& text : texts)
    for (const Encoding* source : {&kGbk, &kBig5, &kUtf8}) {
      const std::optional<std::string> whole = EncodingProblem(text, *source);
      for (std::size_t at = 0; at <= text.size(); ++at) {
        EncodingGuard guard(*source);
        guard.Feed(std::string_view(text).substr(0, at));
        guard.Feed(std::string_view(text).substr(at));
        ASSERT_EQ(guard.Verdict(), whole) << text << " cut at " << at;
      }
      EncodingGuard bytewise(*source);
      for (char c : text) bytewise.Feed(std::string_view(&c, 1));
      EXPECT_EQ(bytewise.Verdict(), whole) << text;
    }
}

// The two code pages' readings go on together only while they see the same units: where
// one reads a pair and the other two bytes apart, or a unit is invalid, each reads on alone.
// The invalid units are counted and placed exactly, wherever that happens.
TEST(EncodingGuard, InvalidUnitsAreCountedWhereTheReadingsPart) {
  // GBK's 0x81 0x80 is a pair that Big5 reads as two bytes alone; 0x81 0x7F
  // is no unit in GBK.
  const std::string gbkParting = std::string("\x81\x80") + "\x81\x80 x";
  struct Case {
    std::string before;  // then the invalid units
    std::string invalid;
    long count;
  } cases[] = {
      {Gbk(kTraditional), "\x81\x7F", 1},
      {Gbk(Repeat(kTraditional, 3)) + gbkParting, "\x81\x7F", 1},
      {gbkParting + Gbk(kSimplified), "\x81\x7F\x81\x7F", 2},
      {Gbk(kSimplified) + "ab\ncd", "\x81\x7F" + Gbk("中文") + "\x81\x7F", 2},
  };
  for (const Case& c : cases) {
    const std::string text = c.before + c.invalid + Gbk(kSimplified);
    const std::string expected = "含有 " + std::to_string(c.count) +
                                 " 处 GBK 中无效的字节序列，第一处位于第 " +
                                 std::to_string(c.before.size()) + " 字节";
    for (std::size_t at = 0; at <= text.size(); at += 7) {
      EncodingGuard guard(kGbk);
      guard.Feed(std::string_view(text).substr(0, at));
      guard.Feed(std::string_view(text).substr(at));
      EXPECT_EQ(guard.Verdict(), expected) << c.before << " cut at " << at;
    }
  }
}

bool HoldsPrivateUse(const std::string& utf8) {
  // U+E000-U+F8FF: EE 80 80 to EF A3 BF.
  for (std::size_t i = 0; i + 1 < utf8.size(); ++i) {
    const auto a = static_cast<unsigned char>(utf8[i]), b = static_cast<unsigned char>(utf8[i + 1]);
    if (a == 0xEE || (a == 0xEF && b <= 0xA3)) return true;
  }
  return false;
}

// No real text is refused in its own code page, whatever its length; in the other
// code page's modes every file of 1 KB or more is, and short ones reading as rare
// characters in their own code page are too.
TEST(EncodingGuard, RealTextPassesAndTheOtherCodePageIsCaught) {
  testing::OpenccReference s2t("s2t"), s2tw("s2tw");
  const std::vector<std::string> samples = testing::Samples();
  struct Kind {
    const char* name;
    const char* page;
    const Encoding& source;
    testing::OpenccReference* converter;
  } kinds[] = {{"GB2312", "windows-936-2000", kGbk, nullptr},
               {"GBK traditional", "windows-936-2000", kGbk, &s2t},
               {"Big5", "windows-950-2000", kBig5, &s2tw}};
  for (const Kind& k : kinds) {
    const Encoding& other = k.source == kGbk ? kBig5 : kGbk;
    long tested = 0, falseAlarms = 0;
    long caught[4] = {}, total[4] = {};
    for (const std::string& sample : samples) {
      const std::string text = k.converter ? k.converter->Convert(sample) : sample;
      std::string bytes;
      try {
        bytes = testing::Encode(k.page, text);
      } catch (const std::runtime_error&) {
        continue;  // a character the code page lacks
      }
      if (!k.converter && !testing::InGb2312(bytes)) continue;
      if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        continue;  // pure ASCII passes everywhere
      const std::optional<std::string> own = EncodingProblem(bytes, k.source);
      if (k.source.fuller && HoldsPrivateUse(text)) {
        // Big5 holds private use only where HKSCS characters are: refused by design.
        EXPECT_NE(own.value_or("").find("可能是 Big5-HKSCS 文本"), std::string::npos) << sample;
        continue;
      }
      ++tested;
      if (own) ++falseAlarms;
      EXPECT_EQ(own, std::nullopt) << k.name << ": " << sample;
      const int bucket = bytes.size() < 64     ? 0
                         : bytes.size() < 256  ? 1
                         : bytes.size() < 1024 ? 2
                                               : 3;
      ++total[bucket];
      const bool refused = EncodingProblem(bytes, other).has_value();
      caught[bucket] += refused;
      if (bucket == 3) {
        EXPECT_TRUE(refused) << k.name << " in the other code page's modes";
      }
    }
    std::printf(
        "%s: %ld texts, %ld refused; in the other code page's modes refused: under 64 B "
        "%ld/%ld, under 256 B %ld/%ld, under 1 KB %ld/%ld, 1 KB or more %ld/%ld\n",
        k.name, tested, falseAlarms, caught[0], total[0], caught[1], total[1], caught[2], total[2],
        caught[3], total[3]);
    EXPECT_GT(total[3], 50);
  }
}

// UTF-8 modes: no real UTF-8 text is refused, whatever its length; GBK and Big5 text given
// to them is, from 1 KB on always, and named as its code page.
TEST(EncodingGuard, RealUtf8PassesAndLegacyTextIsCaughtInUtf8Modes) {
  testing::OpenccReference s2t("s2t"), s2tw("s2tw");
  const std::vector<std::string> samples = testing::Samples();
  long tested = 0, falseAlarms = 0;
  for (const std::string& sample : samples)
    for (const std::string& text : {sample, s2t.Convert(sample)}) {
      if (std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) continue;
      ++tested;
      const std::optional<std::string> verdict = EncodingProblem(text, kUtf8);
      falseAlarms += verdict.has_value();
      EXPECT_EQ(verdict, std::nullopt) << ::testing::PrintToString(text);
    }
  std::printf("UTF-8: %ld texts, %ld refused\n", tested, falseAlarms);
  struct Kind {
    const char* name;
    const char* page;
    testing::OpenccReference* converter;
  } kinds[] = {{"GB2312", "windows-936-2000", nullptr},
               {"GBK traditional", "windows-936-2000", &s2t},
               {"Big5", "windows-950-2000", &s2tw}};
  for (const Kind& k : kinds) {
    long caught[4] = {}, total[4] = {}, named = 0;
    for (const std::string& sample : samples) {
      std::string bytes;
      try {
        bytes = testing::Encode(k.page, k.converter ? k.converter->Convert(sample) : sample);
      } catch (const std::runtime_error&) {
        continue;
      }
      if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) continue;
      const int bucket = bytes.size() < 64     ? 0
                         : bytes.size() < 256  ? 1
                         : bytes.size() < 1024 ? 2
                                               : 3;
      ++total[bucket];
      const std::optional<std::string> verdict = EncodingProblem(bytes, kUtf8);
      caught[bucket] += verdict.has_value();
      named += verdict && verdict->starts_with("看来是 ");
      if (bucket == 3) {
        EXPECT_TRUE(verdict.has_value()) << k.name;
      }
    }
    std::printf(
        "%s in UTF-8 modes refused: under 64 B %ld/%ld, under 256 B %ld/%ld, under 1 KB "
        "%ld/%ld, 1 KB or more %ld/%ld; named as its code page %ld\n",
        k.name, caught[0], total[0], caught[1], total[1], caught[2], total[2], caught[3], total[3],
        named);
  }
}

}  // namespace
}  // namespace orvela
