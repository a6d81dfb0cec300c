// The modes to and from UTF-8: the code pages exactly as ICU's Windows converters read
// and write them, the round trip, what becomes of bytes and characters that do not fit,
// the byte-order mark, and the run's check for characters the code page lacks.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "conversion/chinese/char_mapping.h"
#include "conversion/encodings/byte_table.h"
#include "conversion/encodings/codepage_chars.h"
#include "conversion/encodings/codepage_encoding.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/run.h"
#include "conversion/transcode/utf8_codepage.h"
#include "tests/conversion/fortunes.h"
#include "tests/conversion/test_run_support.h"
#include "tests/support/opencc_reference.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;
using testing::ReadFile;
using testing::WriteFile;

// ICU's own reading of bytes in a code page, as UTF-8 (a unit with no character is U+FFFD
// there too, or the code page's substitution).
std::string IcuToUtf8(const char* codepage, const std::string& bytes) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(bytes.size() * 3 + 16, '\0');
  const int32_t n = ucnv_convert("UTF-8", codepage, out.data(), static_cast<int32_t>(out.size()),
                                 bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  EXPECT_FALSE(U_FAILURE(status));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// The fortunes as one UTF-8 text, simplified.
std::string Corpus() {
  std::string text;
  for (const std::string& fortune : testing::Fortunes()) text += fortune;
  return text;
}

// The text without its private-use characters (U+E000-U+F8FF, EE 80 80 to EF A3 BF): Big5
// holds them only where HKSCS characters are, and a Big5 file holding them is left alone.
std::string WithoutPrivateUse(const std::string& utf8) {
  std::string kept;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto a = static_cast<unsigned char>(utf8[i]);
    const auto b = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    if (a == 0xEE || (a == 0xEF && b <= 0xA3)) {
      i += 2;
      continue;
    }
    kept += utf8[i];
  }
  return kept;
}

struct CodePage {
  const char* name;
  const char* icu;
  ConversionMode toUtf8, fromUtf8;
  const CodePageChars& (*chars)();
};

const CodePage kCodePages[] = {
    {"GBK", "windows-936-2000", ConversionMode::RbGB2Utf8, ConversionMode::RbUtf82GB, Cp936Chars},
    {"Big5", "windows-950-2000", ConversionMode::RbBig52Utf8, ConversionMode::RbUtf82Big5,
     Cp950Chars},
};

// Every unit that is a character reads as ICU reads it; every one whose character the code
// page writes back the same way (all but a few duplicates) survives the round trip.
TEST(Utf8Modes, EveryUnitReadsAsIcuReadsItAndRoundTrips) {
  for (const CodePage& page : kCodePages) {
    const CodePageChars& chars = page.chars();
    long units = 0, roundTrips = 0;
    std::string all;
    for (unsigned a = 0x80; a < 0x100; ++a)
      for (unsigned b = 0x40; b < 0x100; ++b) {
        if (chars.decode[TwoBytes(a, b)] == kNoChar) continue;
        const unsigned length = chars.UnitLength(a, b);
        if (length == 1 && b != 0x40) continue;
        const std::string unit = length == 1
                                     ? std::string(1, static_cast<char>(a))
                                     : std::string{static_cast<char>(a), static_cast<char>(b)};
        ++units;
        const std::string utf8 = ApplyMode(page.toUtf8, unit);
        ASSERT_EQ(utf8, IcuToUtf8(page.icu, unit)) << page.name << " " << a << " " << b;
        if (ApplyMode(page.fromUtf8, utf8) == unit) {
          ++roundTrips;
          all += unit;
        }
      }
    // Whole runs of units at once, through the four-at-a-time paths.
    EXPECT_EQ(ApplyMode(page.fromUtf8, ApplyMode(page.toUtf8, all)), all) << page.name;
    std::printf("%s: %ld units, %ld round trip\n", page.name, units, roundTrips);
    EXPECT_GT(roundTrips, units * 99 / 100) << page.name;
  }
}

// Real text, both ways and against ICU, in pages of every alignment.
TEST(Utf8Modes, TheCorpusConvertsAsIcuConvertsIt) {
  testing::OpenccReference s2tw("s2tw");
  std::string simplified = Corpus(), taiwan;
  for (std::size_t at; (at = simplified.find("\xC2\xA0")) != std::string::npos;)
    simplified.replace(at, 2, " ");  // a no-break space, which neither code page has
  taiwan = s2tw.Convert(simplified);
  // What each code page holds of it, as ICU writes and reads it back.
  const std::string gbk = Gbk(simplified), big5 = Big5(taiwan);
  const std::string gbkText = IcuToUtf8("windows-936-2000", gbk),
                    big5Text = IcuToUtf8("windows-950-2000", big5);
  EXPECT_EQ(ApplyMode(ConversionMode::RbGB2Utf8, gbk), gbkText);
  EXPECT_EQ(ApplyMode(ConversionMode::RbUtf82GB, gbkText), gbk);
  EXPECT_EQ(ApplyMode(ConversionMode::RbBig52Utf8, big5), big5Text);
  EXPECT_EQ(ApplyMode(ConversionMode::RbUtf82Big5, big5Text), big5);
  std::printf("%zu bytes of GBK, %zu of Big5\n", gbk.size(), big5.size());
}

// Whole files of real text, each read in several pieces: to UTF-8 as ICU reads them, and
// back to the very bytes they had; inside UTF-8 as OpenCC converts them.
TEST(Utf8Modes, FilesMakeTheRoundTripThroughUtf8ByteForByte) {
  testing::TempDir dir;
  testing::OpenccReference s2tw("s2tw"), tw2s("tw2s");
  const std::string simplified = Corpus();
  const std::string taiwan = s2tw.Convert(simplified);
  const RunOptions pieces{.pieces = {.pieceSize = 256 << 10}};
  const std::string path = dir / "fortunes.txt";
  auto convert = [&](ConversionMode mode) {
    const RunReport report = RunConversion({path}, mode, pieces);
    EXPECT_TRUE(report.leftAlone.empty()) << RowOf(mode).name;
    return ReadFile(path);
  };
  struct Case {
    const CodePage& page;
    std::string bytes;  // what the code page holds of the text
  } cases[] = {{kCodePages[0], Gbk(simplified)}, {kCodePages[1], Big5(WithoutPrivateUse(taiwan))}};
  for (const Case& c : cases) {
    ASSERT_GT(c.bytes.size(), std::size_t{1} << 20);
    WriteFile(path, c.bytes);
    const std::string utf8 = convert(c.page.toUtf8);
    EXPECT_TRUE(utf8 == IcuToUtf8(c.page.icu, c.bytes)) << c.page.name;
    EXPECT_TRUE(convert(c.page.fromUtf8) == c.bytes) << c.page.name;
  }
  WriteFile(path, simplified);
  EXPECT_TRUE(convert(ConversionMode::RbUtf8Sc2Tc) == taiwan);
  EXPECT_TRUE(convert(ConversionMode::RbUtf8Tc2Sc) == tw2s.Convert(taiwan));
}

TEST(Utf8Modes, WhatDoesNotFitBecomesAReplacementOrAQuestionMark) {
  struct Case {
    const char* what;
    ConversionMode mode;
    std::string in, out;
  } cases[] = {
      {"a lone GBK lead byte", ConversionMode::RbGB2Utf8, "a\x81\nb\x81", "a\uFFFD\nb\uFFFD"},
      {"a GBK lead byte before a byte that cannot follow it", ConversionMode::RbGB2Utf8,
       "\x81\x7F" + Gbk("中"), "\uFFFD\x7F中"},
      {"the euro sign, GBK's one-byte character", ConversionMode::RbGB2Utf8, "\x80", "\u20AC"},
      {"a Big5 pair that is no character", ConversionMode::RbBig52Utf8, "\xA3\xE1x",
       IcuToUtf8("windows-950-2000", "\xA3\xE1x")},
      {"characters GBK lacks", ConversionMode::RbUtf82GB, "\uD55C\U00020000" + std::string("x"),
       "??x"},
      {"invalid UTF-8, each sequence", ConversionMode::RbUtf82GB, "\xE4\xB8 \xFF\xC0\xAF", "? ???"},
      {"simplified characters Big5 lacks", ConversionMode::RbUtf82Big5, "头发", "??"},
      // Each invalid sequence is a cut: 头 and 发 no longer make the phrase 头发 (頭髮).
      {"invalid UTF-8 passes the mapping unchanged", ConversionMode::RbUtf8Sc2Tc,
       "头\xE5\x8F发\xFF", "頭\xE5\x8F發\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyMode(c.mode, c.in), c.out) << c.what;
}

// The transforms append to what the output already holds, the output growing as it is
// written: a long text and a text written after another come out as on their own.
TEST(Utf8Modes, OutputIsAppendedWhateverItsLength) {
  const std::string simplified = Corpus();
  const std::string gbk = Gbk(simplified);
  struct Case {
    const char* what;
    void (*transform)(std::string_view, std::string&);
    std::string text;
  } cases[] = {
      {"GBK to UTF-8", AppendGbkToUtf8, gbk},
      {"Big5 to UTF-8", AppendBig5ToUtf8, gbk},  // GBK bytes read as Big5: length is what counts
      {"UTF-8 to GBK", AppendUtf8ToGbk, simplified},
      {"UTF-8 to Big5", AppendUtf8ToBig5, simplified},
      {"simplified to traditional", AppendUtf8Sc2Tc, simplified},
      {"traditional to simplified", AppendUtf8Tc2Sc, simplified},
  };
  for (const Case& c : cases) {
    std::string whole;
    c.transform(c.text, whole);
    ASSERT_GT(whole.size(), std::size_t{1} << 20) << c.what;
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, c.text.find('\n', 70000)}) {
      std::string first, second;
      c.transform(std::string_view(c.text).substr(0, cut + 1), first);
      c.transform(std::string_view(c.text).substr(cut + 1), second);
      std::string out = "before";
      c.transform(std::string_view(c.text).substr(0, cut + 1), out);
      c.transform(std::string_view(c.text).substr(cut + 1), out);
      EXPECT_EQ(out, "before" + first + second) << c.what << " cut after " << cut;
      if (c.text[cut] == '\n') {
        EXPECT_EQ(first + second, whole) << c.what;
      }
    }
  }
}

// UTF-8 is written without a mark; a UTF-8 to UTF-8 mode keeps the one the file has.
TEST(Utf8Modes, TheMarkIsKeptOnlyFromUtf8ToUtf8) {
  testing::TempDir dir;
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    ConversionMode mode;
    std::string in, out;
  } cases[] = {
      {ConversionMode::RbUtf8Sc2Tc, bom + "头发\n", bom + "頭髮\n"},
      {ConversionMode::RbUtf8Tc2Sc, bom + "頭髮\n", bom + "头发\n"},
      {ConversionMode::RbUtf82GB, bom + "头发\n", Gbk("头发\n")},
      {ConversionMode::RbUtf82Big5, bom + "頭髮\n", Big5("頭髮\n")},
      {ConversionMode::RbUtf82GB, bom + "ascii\n", "ascii\n"},
      {ConversionMode::RbGB2Utf8, Gbk("头发\n"), "头发\n"},
      {ConversionMode::RbBig52Utf8, Big5("頭髮\n"), "頭髮\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir / "text.txt";
    WriteFile(path, c.in);
    const RunReport report = RunConversion({path}, c.mode, {});
    EXPECT_TRUE(report.leftAlone.empty()) << RowOf(c.mode).name;
    EXPECT_EQ(ReadFile(path), c.out) << RowOf(c.mode).name;
    EXPECT_EQ(ApplyMode(c.mode, c.in), c.out) << RowOf(c.mode).name;
  }
}

// A file holding a character the code page lacks is left alone, untouched, with the first such
// character and its line, however many pieces it is read in; forced, it is converted with "?".
TEST(Utf8Modes, ACharacterTheCodePageLacksLeavesTheFileAlone) {
  testing::TempDir dir;
  std::string lines;
  for (int i = 1; i < 3000; ++i) lines += "第" + std::to_string(i) + "行：简体中文。\n";
  struct Case {
    const char* what;
    ConversionMode mode;
    std::string text, reason;
  } cases[] = {
      {"Hangul on the 3000th line", ConversionMode::RbUtf82GB, lines + "한국어\n",
       "含有 3 个 GBK 中没有的字符，第一个是第 3000 行的“한”（U+D55C）"},
      {"a character above the BMP", ConversionMode::RbUtf82GB, "\n\n\U00020000",
       "含有 1 个 GBK 中没有的字符，第一个是第 3 行的“\U00020000”（U+20000）"},
      {"simplified text for Big5", ConversionMode::RbUtf82Big5, "中文\r\n头发",
       "含有 2 个 Big5 中没有的字符，第一个是第 2 行的“头”（U+5934）"},
      {"a mark later than the start", ConversionMode::RbUtf82GB, "x\xEF\xBB\xBF",
       "含有 1 个 GBK 中没有的字符，第一个是第 1 行的“\uFEFF”（U+FEFF）"},
  };
  for (const Case& c : cases) {
    for (std::size_t pieceSize : {std::size_t{1} << 20, std::size_t{7}}) {
      const std::string path = dir / "text.txt";
      WriteFile(path, c.text);
      const ino_t inode = testing::Stat(path).st_ino;
      const RunReport report = RunConversion({path}, c.mode, {.pieces = {.pieceSize = pieceSize}});
      ASSERT_EQ(report.leftAlone.size(), 1u) << c.what;
      EXPECT_EQ(report.leftAlone[0].reason, c.reason) << c.what;
      EXPECT_EQ(ReadFile(path), c.text) << c.what;
      EXPECT_EQ(testing::Stat(path).st_ino, inode) << c.what;
    }
    const std::string path = dir / "text.txt";
    const RunReport forced = RunConversion({path}, c.mode, {.checkEncoding = false});
    EXPECT_TRUE(forced.leftAlone.empty()) << c.what;
    EXPECT_EQ(ReadFile(path), ApplyMode(c.mode, c.text)) << c.what;
    EXPECT_NE(ReadFile(path).find('?'), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace orvela
