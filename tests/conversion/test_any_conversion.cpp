// Conversions between any two encodings: each file's encoding found by detection, the new
// encodings through the whole run (pieces, the check, the unchanged-file rule, the charset
// step, the "?" report).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "conversion/pipeline/charset_tag.h"
#include "conversion/pipeline/mode_steps.h"
#include "conversion/pipeline/piece_converter.h"
#include "conversion/pipeline/run.h"
#include "conversion/transcode/transcoder.h"
#include "test_run_support.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Gbk;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// UTF-8 text in `encoding`, with its mark where a file of it begins with one.
std::string In(const Encoding& encoding, const std::string& utf8) {
  if (encoding == Utf8Descriptor()) return utf8;
  std::string out(encoding.markWritten ? encoding.mark : std::string_view());
  TranscodeStep(Utf8Descriptor(), encoding).append(utf8, out);
  return out;
}

// Text in `encoding` as UTF-8, a mark it begins with included.
std::string Utf8Of(const Encoding& encoding, const std::string& text) {
  if (encoding == Utf8Descriptor()) return text;
  std::string out;
  TranscodeStep(encoding, Utf8Descriptor()).append(text, out);
  return out;
}

const std::string kSimplified = "我们的软件很好用。头发很长，后台开发。\n中华人民共和国。\n";
const std::string kTraditional = "我們的軟體很好用。頭髮很長，後臺開發。\n中華民國。\n";
// A page whose head holds a declaration, and a second declaration after it; the title is in
// the body's script.
std::string Page(const std::string& charset, const std::string& body) {
  const std::string title =
      body == kTraditional || body.ends_with(kTraditional) ? "頭髮很長" : "头发很长";
  return "<html><head>\r\n<title>" + title +
         "</title><!-- </head> -->\r\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
         charset + "\">\r\n</head>\r\n<body>\r\n" + body + "<meta charset=\"" + charset + "\">\n";
}

std::string Put(const TempDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = (dir.path() / name).string();
  WriteFile(path, bytes);
  return path;
}

std::string PathIn(const TempDir& dir, const std::string& name) {
  return (dir.path() / name).string();
}

const Encoding& Utf8() {
  return Utf8Descriptor();
}

struct PieceCase {
  const Encoding* source;
  const ChineseConversion* chinese;
  const Encoding* target;
  std::string utf8;  // the text, before it is put in the source encoding
};

// Every piece size, with the charset step and without, gives the bytes of the whole text
// converted at once, in encodings of four-byte characters and of two-byte units.
TEST(AnyConversion, EveryPieceSizeGivesTheWholeTextsBytes) {
  const std::string astral = "𠀀䶮😀";
  const PieceCase cases[] = {
      {&Gb18030Descriptor(), nullptr, &Utf8(), Page("gb18030", kSimplified + astral)},
      {&Gb18030Descriptor(), &kS2tw, &Utf16LeDescriptor(), Page("gbk", kSimplified + astral)},
      {&Utf16LeDescriptor(), nullptr, &Cp936Descriptor(), Page("utf-16", kSimplified)},
      {&Utf16BeDescriptor(), &kTw2s, &Gb18030Descriptor(), Page("utf-16be", kTraditional)},
      {&Utf8(), nullptr, &Utf16BeDescriptor(), Page("utf-8", kSimplified + astral)},
      {&Big5HkscsDescriptor(), &kTw2s, &Utf8(), Page("big5-hkscs", "香港的𨋢。" + kTraditional)},
      {&Cp950Descriptor(), nullptr, &Big5HkscsDescriptor(), Page("big5", kTraditional)},
  };
  for (const PieceCase& c : cases) {
    const Conversion conversion = Composed(c.source, c.chinese, *c.target);
    const std::string text = In(*c.source, c.utf8);
    for (bool tag : {true, false}) {
      const std::optional<CharsetRewrite> rewrite = CharsetRewriteOf(conversion, tag);
      std::string whole = ApplyConversion(conversion, text);
      if (rewrite) AlterCharsetTagText(*rewrite, whole);
      // The declaration in the head follows the bytes; the one after it stays.
      const std::string back = Utf8Of(*c.target, whole);
      const std::string name(c.target->declaredName);
      EXPECT_EQ(back.find("charset=" + name + "\">\r\n</head>") != std::string::npos, tag)
          << c.source->name << " to " << c.target->name << ": " << back;
      for (std::size_t size = 1; size <= text.size() + 1; size += size < 40 ? 1 : 7) {
        std::string out;
        PieceConverter converter(conversion, CharMapping::kPhrases, rewrite, {.pieceSize = size});
        auto sink = [&](std::string_view piece) { out += piece; };
        converter.Push(text, sink);
        converter.Finish(sink);
        ASSERT_EQ(out, whole) << c.source->name << " to " << c.target->name << " tag " << tag
                              << " piece size " << size;
      }
    }
  }
}

struct FileCase {
  std::string name;
  std::string bytes;
  std::string utf8;  // what the file holds once in UTF-8
};

// The seven kinds of file a mixed folder holds, and web pages.
std::vector<FileCase> MixedFolder() {
  const std::string astral = kSimplified + "𠀀䶮😀\n";
  const std::string hkscs = "香港的𨋢很快。" + kTraditional;
  const std::string gbkPage = Page("gb2312", kSimplified);
  const std::string big5Page = Page("big5", kTraditional);
  const std::string utf16Page = Page("utf-16", kSimplified);
  auto utf8Page = [](std::string page, const std::string& was) {
    for (std::size_t at; (at = page.find("charset=" + was + "\">\r\n")) != std::string::npos;)
      page.replace(at + 8, was.size(), "utf-8");
    return page;
  };
  return {
      {"gbk.txt", Gbk(kSimplified), kSimplified},
      {"big5.txt", Big5(kTraditional), kTraditional},
      {"utf8.txt", kSimplified, kSimplified},
      {"utf8-mark.txt", "\xEF\xBB\xBF" + kTraditional, "\xEF\xBB\xBF" + kTraditional},
      {"gb18030.txt", In(Gb18030Descriptor(), astral), astral},
      {"utf16le.txt", In(Utf16LeDescriptor(), kSimplified), kSimplified},
      {"utf16be.txt", In(Utf16BeDescriptor(), kTraditional), kTraditional},
      {"hkscs.txt", In(Big5HkscsDescriptor(), hkscs), hkscs},
      {"ascii.txt", "plain ASCII\n", "plain ASCII\n"},
      {"gbk.html", Gbk(gbkPage), utf8Page(gbkPage, "gb2312")},
      {"big5.html", Big5(big5Page), utf8Page(big5Page, "big5")},
      {"utf16.html", In(Utf16LeDescriptor(), utf16Page), utf8Page(utf16Page, "utf-16")},
  };
}

struct Stamp {
  ino_t inode;
  timespec modified;
};
Stamp StampOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {st.st_ino, st.st_mtim};
}

TEST(AnyConversion, AMixedFolderGoesToUtf8InOneRunAndASecondRunWritesNothing) {
  TempDir dir;
  std::vector<std::string> paths;
  for (const FileCase& f : MixedFolder()) paths.push_back(Put(dir, f.name, f.bytes));
  // Too short to tell GBK from Big5: left alone, never guessed.
  const std::string unsure = Put(dir, "unsure.txt", Gbk("你好"));
  paths.push_back(unsure);
  const Conversion toUtf8 = Composed(nullptr, nullptr, Utf8());
  RunReport report = RunConversion(paths, toUtf8, {});
  ASSERT_EQ(report.leftAlone.size(), 1u);
  EXPECT_EQ(report.leftAlone[0].path, unsure);
  EXPECT_EQ(report.leftAlone[0].reason, "无法确定编码：可能是 GBK 或 Big5");
  EXPECT_EQ(ReadFile(unsure), Gbk("你好"));
  EXPECT_TRUE(report.questionMarked.empty());
  EXPECT_EQ(report.converted, MixedFolder().size());
  std::map<std::string, std::string> found;
  for (const SourceFound& f : report.found) found[f.path] = f.what;
  const std::map<std::string, std::string> expected = {
      {"gbk.txt", "GBK，已转换为 UTF-8"},          {"big5.txt", "Big5，已转换为 UTF-8"},
      {"utf8.txt", "UTF-8，已是目标编码"},         {"utf8-mark.txt", "UTF-8，已是目标编码"},
      {"gb18030.txt", "GB18030，已转换为 UTF-8"},  {"utf16le.txt", "UTF-16LE，已转换为 UTF-8"},
      {"utf16be.txt", "UTF-16BE，已转换为 UTF-8"}, {"hkscs.txt", "Big5-HKSCS，已转换为 UTF-8"},
      {"ascii.txt", "只有 ASCII 字符，无需转换"},  {"gbk.html", "GBK，已转换为 UTF-8"},
      {"big5.html", "Big5，已转换为 UTF-8"},       {"utf16.html", "UTF-16LE，已转换为 UTF-8"},
  };
  for (const FileCase& f : MixedFolder()) {
    EXPECT_EQ(ReadFile(PathIn(dir, f.name)), f.utf8) << f.name;
    EXPECT_EQ(found[PathIn(dir, f.name)], expected.at(f.name)) << f.name;
  }
  EXPECT_NE(CompletionDetails(report, false)
                .find("各文件的原编码：\n" + paths[0] + "：GBK，已转换为 UTF-8"),
            std::string::npos)
      << CompletionDetails(report, false);

  std::vector<Stamp> before;
  for (const FileCase& f : MixedFolder()) before.push_back(StampOf(PathIn(dir, f.name)));
  report = RunConversion(paths, toUtf8, {});
  EXPECT_EQ(report.leftAlone.size(), 1u);
  EXPECT_EQ(report.converted, MixedFolder().size());
  for (std::size_t i = 0; i < MixedFolder().size(); ++i) {
    const std::string path = PathIn(dir, MixedFolder()[i].name);
    const Stamp now = StampOf(path);
    EXPECT_EQ(now.inode, before[i].inode) << path;
    EXPECT_EQ(now.modified.tv_nsec, before[i].modified.tv_nsec) << path;
  }
  for (const SourceFound& f : report.found)
    EXPECT_TRUE(f.what == "UTF-8，已是目标编码" || f.what == "只有 ASCII 字符，无需转换") << f.path;
}

// Every file to GB18030 or UTF-16 and back to UTF-8 gives the UTF-8 text (a UTF-8 mark is
// not carried over); UTF-16 is written with its mark; GBK text is GB18030 text as it
// stands, so it is not written.
TEST(AnyConversion, AMixedFolderRoundTripsThroughGb18030AndUtf16) {
  for (const Encoding* middle :
       {&Gb18030Descriptor(), &Utf16LeDescriptor(), &Utf16BeDescriptor()}) {
    TempDir dir;
    std::vector<std::string> paths;
    for (const FileCase& f : MixedFolder()) paths.push_back(Put(dir, f.name, f.bytes));
    const Stamp gbk = StampOf(paths[0]);
    RunReport there = RunConversion(paths, Composed(nullptr, nullptr, *middle), {});
    EXPECT_TRUE(there.leftAlone.empty()) << middle->name << ": " << CompletionMessage(there);
    for (const FileCase& f : MixedFolder()) {
      const std::string bytes = ReadFile(PathIn(dir, f.name));
      if (middle->markWritten) {
        EXPECT_TRUE(bytes.starts_with(middle->mark)) << middle->name << " " << f.name;
      }
    }
    if (*middle == Gb18030Descriptor()) {
      EXPECT_EQ(ReadFile(paths[0]), Gbk(kSimplified));
      EXPECT_EQ(StampOf(paths[0]).inode, gbk.inode);
    }
    RunReport back = RunConversion(paths, Composed(middle, nullptr, Utf8()), {});
    EXPECT_TRUE(back.leftAlone.empty()) << middle->name << ": " << CompletionMessage(back);
    for (const FileCase& f : MixedFolder()) {
      // A UTF-8 mark is dropped when the text leaves UTF-8, and UTF-16's on the way back.
      std::string utf8 = f.utf8;
      if (utf8.starts_with("\xEF\xBB\xBF")) utf8.erase(0, 3);
      EXPECT_EQ(ReadFile(PathIn(dir, f.name)), utf8) << middle->name << " " << f.name;
    }
  }
}

// A named source of the new encodings is checked: its bytes must all be characters of it,
// and the text must not clearly be another encoding's.
TEST(AnyConversion, ANamedSourceRefusesTextNotInItUnlessUnchecked) {
  struct Case {
    const Encoding* source;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {&Gb18030Descriptor(), kSimplified, "看来是 UTF-8 文本，不是 GB18030 文本"},
      {&Gb18030Descriptor(), Big5(kTraditional), "看来是 Big5 文本，不是 GB18030 文本"},
      {&Big5HkscsDescriptor(), Gbk(kSimplified), "看来是 GBK 文本，不是 Big5-HKSCS 文本"},
      {&Big5HkscsDescriptor(), Big5("頭髮\n很長") + "\xA4\n",
       "含有 1 处 Big5-HKSCS 中无效的字节序列，第一处在第 2 行"},
      {&Utf16LeDescriptor(), In(Utf16BeDescriptor(), kSimplified),
       "看来是 UTF-16BE 文本，不是 UTF-16LE 文本"},
      {&Utf16BeDescriptor(), "plain ASCII\n", "只有 ASCII 字符，不是 UTF-16BE 文本"},
      {&Utf16LeDescriptor(), In(Utf16LeDescriptor(), "頭髮\n很長") + std::string("\x00\xD8", 2),
       "含有 1 处 UTF-16LE 中无效的字节序列，第一处在第 2 行"},
  };
  for (const Case& c : cases) {
    for (bool checked : {true, false}) {
      TempDir dir;
      const std::string path = Put(dir, "a.txt", c.bytes);
      const RunReport report =
          RunConversion({path}, Composed(c.source, nullptr, Utf8()), {.checkEncoding = checked});
      if (checked) {
        ASSERT_EQ(report.leftAlone.size(), 1u) << c.source->name << " " << c.reason;
        EXPECT_EQ(report.leftAlone[0].reason, c.reason);
        EXPECT_EQ(ReadFile(path), c.bytes);
      } else {
        EXPECT_TRUE(report.leftAlone.empty()) << c.reason;
      }
    }
  }
  // Text in the source, and pure ASCII in an ASCII-compatible one, passes.
  TempDir dir;
  const std::vector<std::string> paths = {
      Put(dir, "a.txt", In(Gb18030Descriptor(), "𠀀" + kSimplified)),
      Put(dir, "b.txt", "plain ASCII\n"),
  };
  EXPECT_TRUE(
      RunConversion(paths, Composed(&Gb18030Descriptor(), nullptr, Utf8()), {}).leftAlone.empty());
  EXPECT_EQ(ReadFile(paths[0]), "𠀀" + kSimplified);
  // UTF-16 named is read without a mark too.
  const std::string unmarked = Put(dir, "c.txt", In(Utf16BeDescriptor(), kSimplified).substr(2));
  const RunReport report =
      RunConversion({unmarked}, Composed(&Utf16BeDescriptor(), nullptr, Utf8()), {});
  EXPECT_TRUE(report.leftAlone.empty()) << CompletionMessage(report);
  EXPECT_EQ(ReadFile(unmarked), kSimplified);
}

// In UTF-16 a byte 0x0A may be half of a hanzi (上 is 0A 4E): the line a "?" is reported on
// counts line breaks, not such bytes, however the file is cut into pieces.
TEST(AnyConversion, TheLineOfACharacterWrittenAsQuestionMarkCountsUtf16LineBreaks) {
  const std::string text = "上上上\n第二行上\n這是𠀀\n";
  for (std::size_t pieceSize : {std::size_t{2}, std::size_t{6}, std::size_t{1} << 20}) {
    TempDir dir;
    const std::string path = Put(dir, "a.txt", In(Utf16LeDescriptor(), text));
    const RunReport report = RunConversion({path}, Composed(nullptr, nullptr, Cp950Descriptor()),
                                           {.pieces = {.pieceSize = pieceSize}});
    ASSERT_EQ(report.questionMarked.size(), 1u) << pieceSize;
    EXPECT_EQ(report.questionMarked[0].what,
              "含有 1 个 Big5 中没有的字符，第一个是第 3 行的“𠀀”（U+20000）")
        << pieceSize;
    EXPECT_EQ(ReadFile(path), Big5("上上上\n第二行上\n這是") + "?\n");
  }
}

// Far into a file, across many pieces and runs of empty lines, the line is still exact: in
// UTF-8 the file is left alone for it, in UTF-16 written with "?".
TEST(AnyConversion, TheLineOfACharacterTheTargetLacksFarIntoTheFile) {
  std::string text;
  for (int line = 1; line < 4321; ++line)
    text += line % 7 == 0 ? "\n" : std::string(line % 13, 'x') + "上\n";
  text += "這是𠀀\n" + std::string(3000, '\n');
  for (const Encoding* source : {&Utf8Descriptor(), &Utf16LeDescriptor()})
    for (std::size_t pieceSize : {std::size_t{4096}, std::size_t{1} << 20}) {
      TempDir dir;
      const std::string path = Put(dir, "a.txt", In(*source, text));
      const RunReport report = RunConversion({path}, Composed(nullptr, nullptr, Cp950Descriptor()),
                                             {.pieces = {.pieceSize = pieceSize}});
      const std::string said = report.leftAlone.size() == 1        ? report.leftAlone[0].reason
                               : report.questionMarked.size() == 1 ? report.questionMarked[0].what
                                                                   : "";
      EXPECT_EQ(said, "含有 1 个 Big5 中没有的字符，第一个是第 4321 行的“𠀀”（U+20000）")
          << source->name << " " << pieceSize;
    }
}

}  // namespace
}  // namespace orvela
