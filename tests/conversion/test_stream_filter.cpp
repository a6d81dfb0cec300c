// The '-' filter over real files: a piece at a time, with the text held aside while it is
// judged, it writes exactly what converting the whole text at once writes, or nothing.
#include "conversion/pipeline/stream_filter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/unique_fd.h"
#include "conversion/chinese/chinese_conversion.h"
#include "conversion/detect/codepage_coverage.h"
#include "conversion/detect/detector.h"
#include "conversion/pipeline/mode_steps.h"
#include "test_run_support.h"
#include "tests/conversion/every_mode.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Encode;
using testing::Gbk;

// A text of a few kilobytes is then many pieces, and mostly held in the temporary file.
constexpr FilterLimits kSmall{.pieces = {.pieceSize = 64}, .heldInMemory = 1000};

const std::string kMixed =
    "头发和皇后，我们的关系很复杂。頭髮和皇后，我們的關係很複雜。\r\n乾隆年间的面条 0123\n";
const std::string kTraditional = "頭髮和皇后，我們的關係很複雜。乾隆年間的麵條\r\n";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  while (n-- > 0) out += s;
  return out;
}

struct Filtered {
  FilterOutcome outcome;
  std::string out;
  off_t unread = -1;  // of the input, when the filter returned
};

// Each test has TMPDIR to itself, and finds it empty at the end: the temporary file never
// has a name.
class StreamFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TMPDIR")) oldTmpdir_ = old;
    ::setenv("TMPDIR", tmp_.path().c_str(), 1);
  }
  void TearDown() override {
    EXPECT_EQ(testing::CountEntries(tmp_.path()), 0u);
    if (oldTmpdir_)
      ::setenv("TMPDIR", oldTmpdir_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  // The filter from a file holding input to another.
  Filtered Filter(const Conversion& conversion, bool check, const std::string& input,
                  CharMapping mapping = CharMapping::kPhrases,
                  const FilterLimits& limits = kSmall) {
    const std::string inPath = io_ / "in", outPath = io_ / "out";
    testing::WriteFile(inPath, input);
    UniqueFd in(::open(inPath.c_str(), O_RDONLY | O_CLOEXEC));
    UniqueFd out(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    Filtered f{FilterStream(conversion, mapping, check, in.get(), out.get(), limits), {}};
    f.out = testing::ReadFile(outPath);
    f.unread = static_cast<off_t>(input.size()) - ::lseek(in.get(), 0, SEEK_CUR);
    return f;
  }

  testing::TempDir tmp_, io_;

 private:
  std::optional<std::string> oldTmpdir_;
};

// What converting the whole text at once says of the characters lost to "?".
std::optional<std::string> WholeLoss(const Conversion& conversion, const LossTally& tally) {
  if (tally.count == 0) return std::nullopt;
  return DescribeLacking(tally.count, conversion.target->name, tally.first, 1 + tally.breaksBefore);
}

struct Case {
  std::string name;
  Conversion conversion;
  std::string text;
};

// Every mode, and conversions of --from and --to: from UTF-16 (a source whose text is not
// cut at ASCII bytes), to UTF-16, and with the source found by detection.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (ConversionMode mode : testing::EveryMode()) {
    const Conversion c = RowOf(mode);
    std::string text;
    if (*c.source == Cp950Descriptor())
      text = Repeat(Big5(kTraditional), 90);
    else if (*c.source == Utf8Descriptor())  // with a mark, which the conversion may drop
      text = "\xEF\xBB\xBF" +
             (*c.target == Cp950Descriptor() ? Repeat(kTraditional, 90) : Repeat(kMixed, 40));
    else
      text = Repeat(Gbk(kMixed), 60);
    cases.push_back({std::string(RowOf(mode).name), c, text});
  }
  cases.push_back({"utf-16le s2t utf-8", Composed(&Utf16LeDescriptor(), &kS2tw, Utf8Descriptor()),
                   "\xFF\xFE" + Encode("UTF-16LE", Repeat(kMixed, 60))});
  cases.push_back({"gbk t2s utf-16be", Composed(&Cp936Descriptor(), &kTw2s, Utf16BeDescriptor()),
                   Repeat(Gbk(kMixed), 60)});
  cases.push_back({"detected to utf-8", Composed(nullptr, nullptr, Utf8Descriptor()),
                   Repeat(Big5(kTraditional), 90)});
  cases.push_back({"detected t2s gbk", Composed(nullptr, &kTw2s, Cp936Descriptor()),
                   Repeat(Big5(kTraditional), 90)});
  return cases;
}

TEST_F(StreamFilterTest, WritesTheBytesOfConvertingTheWholeText) {
  for (const Case& c : Cases())
    for (CharMapping mapping : {CharMapping::kPhrases, CharMapping::kByCharacter})
      for (bool check : {true, false}) {
        SCOPED_TRACE(c.name + (check ? " checked" : " forced") +
                     (mapping == CharMapping::kPhrases ? "" : " by character"));
        ASSERT_GT(c.text.size(), 4 * kSmall.heldInMemory);
        Conversion whole = c.conversion;
        if (!whole.source) {
          const Detection found = DetectEncoding(c.text);
          ASSERT_EQ(found.kind, Detection::Kind::kEncoding) << found.reason;
          whole.source = found.encoding;
        } else if (check) {
          ASSERT_EQ(SourceProblem(whole, c.text), std::nullopt);
        }
        LossTally tally;
        const std::string expected = ApplyConversion(whole, c.text, mapping, &tally);
        ASSERT_NE(expected, c.text);
        const Filtered f = Filter(c.conversion, check, c.text, mapping);
        EXPECT_EQ(f.outcome.refused, std::nullopt);
        EXPECT_TRUE(f.out == expected) << "not the whole conversion's bytes";
        EXPECT_EQ(f.outcome.lost, WholeLoss(whole, tally));
        EXPECT_EQ(f.unread, 0);
      }
}

// The line of the first character lost is counted in the text read, many pieces and the
// whole memory bound before it, in a text streamed through and in one held aside alike.
TEST_F(StreamFilterTest, NamesTheLineOfTheFirstCharacterLost) {
  const std::string line = "一行中文，沒有缺的字。\n";
  const std::string text = Repeat(line, 150) + "傈族的“한”\n" + Repeat(line, 50) + "한\n";
  struct LossCase {
    const char* name;
    Conversion conversion;
    std::string bytes;
    std::string lost;
  } cases[] = {
      {"gbk to big5", RowOf(ConversionMode::RbGB2Big5), Gbk(Repeat(line, 150) + "傈\n傈\n"),
       "含有 2 个 Big5 中没有的字符，第一个是第 151 行的“傈”（U+5088）"},
      {"utf-16le to gbk", Composed(&Utf16LeDescriptor(), nullptr, Cp936Descriptor()),
       "\xFF\xFE" + Encode("UTF-16LE", text),
       "含有 2 个 GBK 中没有的字符，第一个是第 151 行的“한”（U+D55C）"},
      {"utf-8 to big5", RowOf(ConversionMode::RbUtf82Big5), "\xEF\xBB\xBF" + text,
       "含有 3 个 Big5 中没有的字符，第一个是第 151 行的“傈”（U+5088）"},
  };
  for (const LossCase& c : cases)
    for (bool check : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (check ? " checked" : " forced"));
      // UTF-8 going to a code page is refused, checked, for the characters it would lose.
      const bool refused = check && ChecksCoverage(c.conversion);
      LossTally tally;
      const std::string expected =
          ApplyConversion(c.conversion, c.bytes, CharMapping::kPhrases, &tally);
      EXPECT_EQ(WholeLoss(c.conversion, tally), c.lost);
      const Filtered f = Filter(c.conversion, check, c.bytes);
      if (refused) {
        EXPECT_EQ(f.outcome.refused, SourceProblem(c.conversion, c.bytes));
        EXPECT_EQ(f.out, "");
        continue;
      }
      EXPECT_EQ(f.outcome.refused, std::nullopt);
      EXPECT_EQ(f.outcome.lost, c.lost);
      EXPECT_TRUE(f.out == expected) << "not the whole conversion's bytes";
    }
}

// Whatever the evidence and wherever it lies, past the memory bound or at the start, a
// refused or undecided text writes nothing, and is still read to its end.
TEST_F(StreamFilterTest, ARefusedTextWritesNothing) {
  const std::string plain = Repeat("简体中文编码转换，网页。\n", 100);
  const std::string utf16 = "\xFF\xFE" + Encode("UTF-16LE", plain);
  struct RefusedCase {
    const char* name;
    Conversion conversion;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"a character GBK lacks at the end", RowOf(ConversionMode::RbUtf82GB), plain + "한\n",
       "含有 1 个 GBK 中没有的字符，第一个是第 101 行的“한”（U+D55C）"},
      {"Big5 text", RowOf(ConversionMode::RbGB2GBK), Repeat(Big5(kTraditional), 90),
       "看来是 Big5 文本，不是 GBK 文本"},
      {"a UTF-16 mark", RowOf(ConversionMode::RbGB2Utf8), utf16,
       *SourceProblem(RowOf(ConversionMode::RbGB2Utf8), utf16)},
      {"no encoding found", Composed(nullptr, nullptr, Utf8Descriptor()),
       Repeat(Gbk("你好\n"), 400), DetectEncoding(Repeat(Gbk("你好\n"), 400)).reason},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), kSmall.heldInMemory);
    ASSERT_FALSE(c.reason.empty());
    const Filtered f = Filter(c.conversion, true, c.bytes);
    EXPECT_EQ(f.outcome.refused, c.reason);
    EXPECT_EQ(f.outcome.lost, std::nullopt);
    EXPECT_EQ(f.out, "");
    EXPECT_EQ(f.unread, 0);
  }
}

// The temporary file is needed only for what is held past the bound: a text that streams
// through, or whose conversion fits in memory while it is judged, converts even where no file
// can be made, and one that needs it names the folder.
TEST_F(StreamFilterTest, OnlyATextHeldPastTheBoundNeedsTheTemporaryFile) {
  const std::string missing = tmp_ / "missing";
  ::setenv("TMPDIR", missing.c_str(), 1);
  const Conversion gbToUtf8 = RowOf(ConversionMode::RbGB2Utf8);
  const std::string text = Repeat(Gbk(kMixed), 60);
  const std::string expected = ApplyConversion(gbToUtf8, text);
  EXPECT_TRUE(Filter(gbToUtf8, false, text).out == expected);
  EXPECT_TRUE(Filter(gbToUtf8, true, text, CharMapping::kPhrases,
                     {.pieces = {.pieceSize = 64}, .heldInMemory = expected.size()})
                  .out == expected);
  try {
    Filter(gbToUtf8, true, text);
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create a temporary file in " + missing + ": No such file or directory");
  }
}

}  // namespace
}  // namespace orvela
