// Nothing lost without a word: the characters a mode writes as "?" for want of a form in the
// target are counted exactly, whole or in pieces cut anywhere, and reported with the first
// and its line; no mode writes a private-use character that the source did not hold as one;
// Big5 text holding pairs that Big5 reads as private use (HKSCS characters, user-defined
// areas) is left alone, naming the first, its line and Big5-HKSCS.
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "conversion/chinese/chinese_conversion.h"
#include "conversion/chinese/chinese_variants.h"
#include "conversion/detect/encoding_guard.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/piece_converter.h"
#include "conversion/pipeline/run.h"
#include "conversion/transcode/transcoder.h"
#include "test_run_support.h"
#include "tests/conversion/every_mode.h"

namespace orvela {
namespace {

using M = ConversionMode;
using testing::Big5;
using testing::Gbk;
using testing::ReadFile;
using testing::WriteFile;

bool PrivateUse(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFF);
}

std::size_t Breaks(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::size_t QuestionMarks(std::string_view text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '?'));
}

// The characters of text in `encoding`, through its way to UTF-8.
std::u32string Characters(std::string_view text, const Encoding& encoding) {
  std::string utf8;
  if (encoding == Utf8Descriptor()) {
    utf8 = text;
  } else {
    TranscodeStep(encoding, Utf8Descriptor()).append(text, utf8);
  }
  std::u32string chars;
  const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto n = static_cast<std::int32_t>(utf8.size());
  for (std::int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    if (c >= 0) chars += static_cast<char32_t>(c);
  }
  return chars;
}

// What the whole text tallies to, as the line of the first.
struct Whole {
  std::size_t count;
  char32_t first;
  std::size_t line;
};

Whole TallyWhole(M mode, const std::string& text) {
  LossTally tally;
  ApplyMode(mode, text, CharMapping::kPhrases, &tally);
  return {tally.count, tally.first, tally.count ? 1 + tally.breaksBefore : 0};
}

// A "?" of the source, and a unit that is no character (a lone lead byte, an invalid UTF-8
// byte), become "?" too, and are not counted.
TEST(LostCharacters, EachModeCountsTheCharactersTheTargetLacks) {
  const struct Case {
    M mode;
    std::string text;
    Whole expected;
  } cases[] = {
      {M::RbGB2Big5, Gbk("第一行？?\n傈僳族\n中文\n傈\n") + "\x81\n", {2, U'傈', 2}},
      {M::RbGBK2Big5, Gbk("第一行?\n\n他们說鎔和傈\n") + "\x81\n", {2, U'们', 3}},
      {M::RbBig52GBK, Big5("第一行?\n中文‧中文\n‧\n"), {2, U'‧', 2}},
      {M::RbBig52GB, Big5("?\n?\n?‧\n"), {1, U'‧', 3}},
      {M::RbUtf82GB, "第一行?\n第二行有“\uD55C”和“\U00020000”。\n\xFF\n", {2, U'\uD55C', 2}},
      {M::RbUtf82Big5, "?\n傈\n", {1, U'傈', 2}},
      {M::RbGB2Utf8, Gbk("第一行?\n傈\n") + "\x81\n", {0, 0, 0}},
      {M::RbGBK2GB, Gbk("他們說鎔和傈\n"), {0, 0, 0}},
      {M::RbUtf8Sc2Tc, "傈僳\uD55C\n", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RowOf(c.mode).name);
    const Whole got = TallyWhole(c.mode, c.text);
    EXPECT_EQ(got.count, c.expected.count);
    EXPECT_EQ(got.first, c.expected.first);
    EXPECT_EQ(got.line, c.expected.line);
  }
}

// A phrase conversion in cp936 followed by a byte table is done in one pass where it can:
// the bytes and the tally are those of the two steps one after the other, whether the first
// character lost stands alone or inside a phrase, and around bytes that are no character
// or a description sequence, which the one pass leaves to the two steps.
TEST(LostCharacters, OnePassWritesAndCountsAsTheTwoSteps) {
  const std::string texts[] = {
      Gbk("没有失去的字。\n"),
      Gbk("第一行\nゴ在第二行，是煅炼豪杰\n"),
      Gbk("横逆困穷，\n是煅炼豪杰的一副炉锤，ゴ\n"),
      Gbk("前") + "\x81\n" + Gbk("ゴ后\n"),
      Gbk("⿰氵青和ゴ\n傈"),
      Gbk("ゴ\n\n煅炼") + "\x81",
  };
  for (const ChineseConversion* variant : VariantsOf(true)) {
    const Conversion conversion =
        Composed(&Cp936Descriptor(), variant, Cp950Descriptor());  // gb2big5's way
    const TextStep chinese =
        ChineseStep(*variant, CharMapping::kPhrases, Cp936Descriptor(), Cp950Descriptor());
    const TextStep table = TranscodeStep(Cp936Descriptor(), Cp950Descriptor());
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(variant->config) + " " + text);
      std::string between, want;
      LossTally wanted;
      chinese.append(text, between);
      table.tallying(between, want, wanted);
      LossTally tally;
      EXPECT_EQ(ApplyConversion(conversion, text, CharMapping::kPhrases, &tally), want);
      EXPECT_EQ(tally.count, wanted.count);
      EXPECT_EQ(tally.first, wanted.first);
      EXPECT_EQ(tally.breaksBefore, wanted.breaksBefore);
      EXPECT_EQ(ApplyConversion(conversion, text, CharMapping::kPhrases), want);
    }
  }
}

// The 234 GB2312 hanzi Big5 lacks (and in gbk2big5 the simplified ones too), and the three
// Big5 symbols GBK lacks (‧ ╴ ˍ): the count is the number of "?" the conversion writes for
// them, by phrase and by character, in every mode that loses.
TEST(LostCharacters, TheCountIsEveryQuestionMarkWrittenForACharacter) {
  std::string gb2312, big5;
  for (unsigned a = 0xB0; a <= 0xF7; ++a)
    for (unsigned b = 0xA1; b <= 0xFE; ++b)
      if (a != 0xD7 || b <= 0xF9) gb2312 += {char(a), char(b), '\n'};
  const CodePageChars& cp950 = Cp950Chars();
  for (unsigned a = 0xA1; a <= 0xF9; ++a)
    for (unsigned b = 0x40; b <= 0xFE; ++b) {
      const char32_t c = cp950.decode[TwoBytes(a, b)];
      if (cp950.UnitLength(a, b) == 2 && c != kNoChar && !PrivateUse(c))
        big5 += {char(a), char(b), '\n'};
    }
  const struct Case {
    M mode;
    const std::string& text;
    std::size_t atLeast;
  } cases[] = {{M::RbGB2Big5, gb2312, 234},
               {M::RbGBK2Big5, gb2312, 234},
               {M::RbBig52GBK, big5, 3},
               {M::RbBig52GB, big5, 3}};
  for (const Case& c : cases)
    for (CharMapping mapping : {CharMapping::kPhrases, CharMapping::kByCharacter}) {
      SCOPED_TRACE(RowOf(c.mode).name);
      LossTally tally;
      const std::string out = ApplyMode(c.mode, c.text, mapping, &tally);
      EXPECT_EQ(tally.count, QuestionMarks(out));
      EXPECT_GE(tally.count, c.atLeast);
      std::printf("%s%s: %zu characters become \"?\"\n", RowOf(c.mode).name.data(),
                  mapping == CharMapping::kByCharacter ? " by character" : "", tally.count);
    }
}

// In pieces of any size, fed in bites of any size: the count and the first are those of the
// whole text, and its line, counted from the piece that holds it, too.
TEST(LostCharacters, PiecesCutAnywhereCountAsTheWholeText) {
  std::string utf8;
  for (int line = 1; line <= 40; ++line)
    utf8 += line % 13 == 7 ? "第" + std::to_string(line) + "行：傈僳，‧，\uD55C？?\n"
                           : "中文的第" + std::to_string(line) + "行。\n";
  const struct Case {
    M mode;
    std::string text;
  } cases[] = {{M::RbGB2Big5, Gbk(utf8)},
               {M::RbGBK2Big5, Gbk(utf8)},
               {M::RbBig52GBK, Big5(utf8)},
               {M::RbUtf82Big5, utf8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(RowOf(c.mode).name);
    const Whole whole = TallyWhole(c.mode, c.text);
    ASSERT_GE(whole.count, 3u);
    ASSERT_EQ(whole.line, 7u);
    for (std::size_t pieceSize : {1, 2, 3, 7, 16, 61, 200, 4096})
      for (std::size_t bite : {1, 5, 64}) {
        PieceConverter converter(c.mode, CharMapping::kPhrases, 0, {.pieceSize = pieceSize});
        std::string out;
        const auto sink = [&](std::string_view piece) { out += piece; };
        for (std::size_t at = 0; at < c.text.size(); at += bite)
          converter.Push(std::string_view(c.text).substr(at, bite), sink);
        converter.Finish(sink);
        const LostCharacters& lost = converter.Lost();
        EXPECT_EQ(lost.count, whole.count) << pieceSize << " " << bite;
        EXPECT_EQ(lost.first, whole.first);
        EXPECT_EQ(
            1 + Breaks(std::string_view(c.text).substr(0, lost.pieceStart)) + lost.breaksInPiece,
            whole.line)
            << pieceSize << " " << bite;
        EXPECT_EQ(out, ApplyMode(c.mode, c.text));
      }
  }
}

// Every character a source can hold but private use, in every mode: nothing private-use comes
// out. Big5's pairs read as private use are the guard's (below).
TEST(LostCharacters, NoModeWritesPrivateUseTheSourceDidNotHold) {
  for (M mode : testing::EveryMode()) {
    const ModeRow& row = RowOf(mode);
    SCOPED_TRACE(row.name);
    std::string text;
    std::size_t n = 0;
    auto add = [&](std::string_view unit) {
      text += unit;
      if (++n % 32 == 0) text += '\n';
    };
    if (row.source->chars) {
      const CodePageChars& chars = row.source->chars();
      for (unsigned a = 0x80; a <= 0xFF; ++a)
        for (unsigned b = 0x40; b <= 0xFE; ++b) {
          const char32_t c = chars.decode[TwoBytes(a, b)];
          if (chars.UnitLength(a, b) == 2 && c != kNoChar && !PrivateUse(c))
            add(std::string{char(a), char(b)});
        }
    } else {
      for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (PrivateUse(c) || (c >= 0xD800 && c < 0xE000)) continue;
        char bytes[4];
        std::int32_t length = 0;
        U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t*>(bytes), length, c);
        add(std::string_view(bytes, static_cast<std::size_t>(length)));
      }
    }
    for (CharMapping mapping : {CharMapping::kPhrases, CharMapping::kByCharacter}) {
      const std::u32string out = Characters(ApplyMode(mode, text, mapping), *row.target);
      const auto found = std::find_if(out.begin(), out.end(), PrivateUse);
      EXPECT_TRUE(found == out.end()) << std::hex << static_cast<unsigned>(*found);
    }
  }
}

// Every pair Big5 reads as private use refuses a Big5 text, naming its bytes, its line and
// Big5-HKSCS, wherever the text is cut; GBK's user-defined areas are GBK's own.
TEST(LostCharacters, Big5PairsReadAsPrivateUseAreRefusedNamingTheFirst) {
  const Encoding& big5 = Cp950Descriptor();
  const CodePageChars& chars = Cp950Chars();
  const std::string head = Big5("香港的\n電梯\n");
  long pairs = 0;
  for (unsigned a = 0x81; a <= 0xFE; ++a)
    for (unsigned b = 0x40; b <= 0xFE; ++b) {
      if (chars.UnitLength(a, b) != 2 || !PrivateUse(chars.decode[TwoBytes(a, b)])) continue;
      ++pairs;
      const std::string text = head + "x" + std::string{char(a), char(b)} + Big5("嗎\n");
      char expected[200];
      std::snprintf(expected, sizeof expected,
                    "含有 1 处 Big5 读作私用区字符的字节，第一处是第 3 行的 0x%02X 0x%02X，可能是 "
                    "Big5-HKSCS 文本",
                    a, b);
      ASSERT_EQ(EncodingProblem(text, big5), std::optional<std::string>(expected));
    }
  EXPECT_GT(pairs, 6000);
  // 𨋢 (HKSCS 0x9DF2) three times, the first on line 2, the text cut anywhere.
  const std::string text = head.substr(0, 7) + "\x9D\xF2" + head.substr(7) + "\x9D\xF2\n\x9D\xF2";
  const std::optional<std::string> whole = EncodingProblem(text, big5);
  ASSERT_EQ(whole,
            "含有 3 处 Big5 读作私用区字符的字节，第一处是第 2 行的 0x9D 0xF2，可能是 "
            "Big5-HKSCS 文本");
  for (std::size_t at = 0; at <= text.size(); ++at) {
    EncodingGuard guard(big5);
    guard.Feed(std::string_view(text).substr(0, at));
    guard.Feed(std::string_view(text).substr(at));
    EXPECT_EQ(guard.Verdict(), whole) << at;
  }
  // GBK 0xAAA1, the first of its user-defined area: U+E000 in GBK and GB18030 alike.
  EXPECT_EQ(
      EncodingProblem(Gbk("第一行\n") + "\xAA\xA1" + Gbk("中文的编码转换\n"), Cp936Descriptor()),
      std::nullopt);
}

// The line named is counted across runs of ASCII of every length, with breaks anywhere in
// them (read eight bytes at a time), however the text is cut.
TEST(LostCharacters, ThePrivateUsePairsLineCountsBreaksInAsciiRuns) {
  const Encoding& big5 = Cp950Descriptor();
  const std::vector<std::string> heads = {
      "\n",
      "a\nb\n",
      "\n\n\n\n\n\n\n\n\n",
      "abcdefg\nhijklmn\n",
      "line one\r\nline two, longer than eight\r\n\r\n",
      Big5("香港") + "1\n2\n" + Big5("電梯") + "\n  indented\n" + Big5("的") + "\n",
  };
  for (const std::string& head : heads) {
    const std::string text = head + Big5("的") + "\x9D\xF2" + Big5("嗎") + "\n";
    const std::size_t line = std::count(head.begin(), head.end(), '\n') + 1;
    const std::string expected = "含有 1 处 Big5 读作私用区字符的字节，第一处是第 " +
                                 std::to_string(line) + " 行的 0x9D 0xF2，可能是 Big5-HKSCS 文本";
    for (std::size_t at = 0; at <= text.size(); ++at) {
      EncodingGuard guard(big5);
      guard.Feed(std::string_view(text).substr(0, at));
      guard.Feed(std::string_view(text).substr(at));
      EXPECT_EQ(guard.Verdict(), expected) << at << " in " << head;
    }
  }
}

// The run: a file converted with "?" is listed under its heading with the first and its line,
// however small its pieces; a Big5 file with HKSCS characters is left alone in every Big5
// mode, and converted as before when the check is off.
TEST(LostCharacters, TheRunReportsWhatBecameQuestionMarks) {
  testing::TempDir dir;
  const std::string gbk = dir / "gbk.txt", hkscs = dir / "hkscs.txt";
  std::string text;
  for (int line = 1; line <= 30; ++line) text += line == 17 ? "傈僳族和们。\n" : "中文的一行。\n";
  for (std::size_t pieceSize : {3, 64, 1 << 20}) {
    WriteFile(gbk, Gbk(text));
    const RunReport report =
        RunConversion({gbk}, M::RbGBK2Big5, {.pieces = {.pieceSize = pieceSize}});
    EXPECT_TRUE(report.leftAlone.empty());
    EXPECT_EQ(report.converted, 1u);
    EXPECT_EQ(ReadFile(gbk), ApplyMode(M::RbGBK2Big5, Gbk(text)));
    EXPECT_EQ(CompletionMessage(report),
              "编码转换完成！\n1 个文件中有目标编码没有的字符，已写成“?”。\n\n"
              "以下文件已转换，但目标编码中没有的字符写成了“?”：\n" +
                  gbk + "：含有 2 个 Big5 中没有的字符，第一个是第 17 行的“傈”（U+5088）")
        << pieceSize;
  }

  const std::string big5 = Big5("香港\n電梯") + "\x9D\xF2" + Big5("嗎？\n");
  for (M mode : {M::RbBig52GB, M::RbBig52GBK, M::RbBig52Utf8}) {
    SCOPED_TRACE(RowOf(mode).name);
    WriteFile(hkscs, big5);
    RunReport report = RunConversion({hkscs}, mode, {});
    ASSERT_EQ(report.leftAlone.size(), 1u);
    EXPECT_EQ(report.leftAlone[0].reason,
              "含有 1 处 Big5 读作私用区字符的字节，第一处是第 2 行的 0x9D 0xF2，可能是 "
              "Big5-HKSCS 文本");
    EXPECT_EQ(ReadFile(hkscs), big5);
    report = RunConversion({hkscs}, mode, {.checkEncoding = false});
    EXPECT_TRUE(report.leftAlone.empty());
    EXPECT_EQ(ReadFile(hkscs), ApplyMode(mode, big5));
    // The private-use character Big5 reads the pair as: kept in UTF-8, "?" in GBK.
    EXPECT_EQ(report.questionMarked.size(), *RowOf(mode).target == Utf8Descriptor() ? 0u : 1u);
  }
}

}  // namespace
}  // namespace orvela
