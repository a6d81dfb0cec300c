// The detector: each answer and its reason, the same answer for a text in pieces, and its
// figures on a labelled set of real text beside uchardet's and enca's.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "conversion/detect/detector.h"
#include "tests/conversion/detection_set.h"
#include "tests/conversion/peer_detectors.h"
#include "tests/conversion/test_transforms_text.h"

namespace orvela {
namespace {

using testing::Big5;
using testing::Encode;
using testing::Gbk;

// The same sentence in simplified and in traditional characters, kept as UTF-8 so each case
// applies only the code page under test.
const std::string kSimplified = "简体中文的编码转换，是一件要小心的事情。我们先备份原文件。\n";
const std::string kTraditional = "繁體中文的編碼轉換，是一件要小心的事情。我們先備份原文件。\n";

// Encodes UTF-8 text as Big5-HKSCS with the glibc converter from the test support, for cases that
// need characters beyond Big5.
std::string Hkscs(const std::string& utf8) {
  testing::Glibc to("BIG5-HKSCS", "UTF-8");
  return *to(utf8);
}

TEST(Detector, NamesTheEncodingWithTheReason) {
  using namespace std::string_literals;
  // Each row pairs input bytes with the name DetectionName must give and the exact reason string,
  // so any change of wording in a reason fails here.
  struct Case {
    const char* name;
    std::string text;
    const char* answer;
    std::string reason;
  } cases[] = {
      {"ascii", "plain text\r\n", "ascii", "只有 ASCII 字符"},
      {"empty", "", "ascii", "只有 ASCII 字符"},
      {"utf-8", kSimplified, "utf-8", "是有效的 UTF-8 文本"},
      {"utf-8 latin",
       "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
       "e\n",
       "utf-8", "是有效的 UTF-8 文本"},
      {"utf-8 mark", "\xEF\xBB\xBF" + kTraditional, "utf-8", "以 UTF-8 字节顺序标记开头"},
      {"utf-16le mark", Encode("UTF-16LE", "\uFEFF" + kSimplified), "utf-16le",
       "以 UTF-16LE 字节顺序标记开头"},
      {"utf-16be mark", Encode("UTF-16BE", "\uFEFF" + kSimplified), "utf-16be",
       "以 UTF-16BE 字节顺序标记开头"},
      {"utf-16le without a mark", Encode("UTF-16LE", kSimplified), "utf-16le",
       "没有字节顺序标记，只能读作 UTF-16LE，读作其他编码都含有无效的字节序列"},
      {"gb18030 mark", Encode("gb18030", "\uFEFF" + kSimplified), "gb18030",
       "以 GB18030 字节顺序标记开头"},
      {"gbk", Gbk(kSimplified), "gbk", "读作 GBK 是常用字，读作 Big5-HKSCS 多为生僻字"},
      {"gbk traditional", Gbk(kTraditional), "gbk",
       "只能读作 GBK，读作其他编码都含有无效的字节序列"},
      {"gb2312 valid as big5-hkscs", Gbk("我们的软件很好用"), "gbk",
       "读作 GBK 是常用字，读作 Big5-HKSCS 多为生僻字"},
      // Box drawing in GBK is a row of one hanzi in Big5.
      {"a table's line", Gbk("├──────┼────┤\n"), "gbk", "读作 GBK 是常用字，读作 Big5 多为生僻字"},
      {"gbk, two hanzi", Gbk("中文"), "gbk", "读作 GBK 是常用字，读作 Big5 多为生僻字"},
      {"big5", Big5(kTraditional), "big5", "只能读作 Big5，读作其他编码都含有无效的字节序列"},
      {"big5 valid as gbk", Big5("頭髮開發"), "big5", "读作 Big5 是常用字，读作 GBK 多为生僻字"},
      {"gb18030 four-byte", Encode("gb18030", kSimplified + "𠀀䶮😀\n"), "gb18030",
       "含有 GBK 中没有的字符，是 GB18030 文本"},
      {"big5-hkscs", Hkscs(kTraditional + "𨋢嘅\n"), "big5-hkscs",
       "含有 Big5 中没有的字符，是 Big5-HKSCS 文本"},
      {"undecided", Gbk("│ x │\n"), "unknown", "无法确定编码：可能是 GBK 或 Big5"},
      {"gbk valid as utf-8", Gbk("鲁迅"), "unknown", "无法确定编码：可能是 GBK、Big5 或 UTF-8"},
      {"utf-8 no-break spaces", "\xC2\xA0\xC2\xA0 ls -l\n", "utf-8", "是有效的 UTF-8 文本"},
      {"binary", "\x01\x02\x80\x81\xFF"s, "unknown",
       "无法确定编码：在每一种编码中都含有无效的字节序列"},
      {"utf-16 mark, odd length",
       "\xFF\xFE"
       "a\0b"s,
       "unknown", "无法确定编码：以 UTF-16LE 字节顺序标记开头，却含有无效的字节序列"},
  };
  // Name and reason are checked apart, and the row's name in the message tells which case failed.
  for (const Case& c : cases) {
    const Detection found = DetectEncoding(c.text);
    EXPECT_EQ(DetectionName(found), c.answer) << c.name;
    EXPECT_EQ(found.reason, c.reason) << c.name;
  }
}

// Cut in two at every offset, or fed a byte at a time, a text gets the answer it gets whole.
TEST(Detector, PiecesGiveTheWholeTextsAnswer) {
  using namespace std::string_literals;
  // The texts cover marks, unmarked UTF-16, four-byte GB18030, close calls between GBK and Big5,
  // HKSCS and invalid bytes, so cuts fall inside marks and multibyte units.
  const std::string texts[] = {
      kSimplified,
      "\xEF\xBB\xBF" + kTraditional,
      Encode("UTF-16LE", "\uFEFF" + kSimplified),
      Encode("UTF-16BE", kTraditional),
      Encode("gb18030", "\uFEFF" + kSimplified),
      Encode("gb18030", "a𠀀b䶮c😀\n"),
      Gbk(kSimplified),
      Gbk("我们的软件很好用"),
      Big5("頭髮開發"),
      Gbk("├──────┼────┤\n"),
      Gbk("鲁迅"),
      Hkscs("x𨋢y嘅\n"),
      "caf\xC3\xA9 cr\xC3\xA8me"s,
      "ab\x01\x80"s,
  };
  for (const std::string& text : texts) {
    const Detection whole = DetectEncoding(text);
    // The offset runs up to text.size() inclusive, so an empty first piece and an empty second
    // piece are both fed; an empty feed must leave the answer as it was.
    for (std::size_t at = 0; at <= text.size(); ++at) {
      Detector detector;
      detector.Feed(std::string_view(text).substr(0, at));
      detector.Feed(std::string_view(text).substr(at));
      const Detection cut = detector.Verdict();
      // ASSERT stops this text at the first offset that differs instead of reporting every later
      // offset.
      ASSERT_EQ(DetectionName(cut), DetectionName(whole)) << text << " cut at " << at;
      ASSERT_EQ(cut.reason, whole.reason) << text << " cut at " << at;
    }
    // Each call holds one byte, so every multibyte unit and mark is split across calls.
    Detector bytewise;
    for (char c : text) bytewise.Feed(std::string_view(&c, 1));
    EXPECT_EQ(bytewise.Verdict().reason, whole.reason) << text;
  }
}

// Right, wrong and undecided by size.
struct Figures {
  // Four size bands: under 64, 64 to 199, 200 to 1023, and 1024 up; 150 bytes falls in band 1,
  // 1024 in band 3.
  static int Band(std::size_t size) { return size < 64 ? 0 : size < 200 ? 1 : size < 1024 ? 2 : 3; }
  long right[4] = {}, wrong[4] = {}, undecided[4] = {};
  // The outcome picks the array and the size picks the slot; any outcome other than right or wrong
  // counts as undecided.
  void Count(std::size_t size, testing::Outcome outcome) {
    const int b = Band(size);
    (outcome == testing::Outcome::kRight   ? right
     : outcome == testing::Outcome::kWrong ? wrong
                                           : undecided)[b]++;
  }
  // Taking a reference to a four-element array lets only these band arrays be summed.
  long Total(const long (&of)[4]) const { return of[0] + of[1] + of[2] + of[3]; }
  void Print(const char* who) const {
    const long all = Total(right) + Total(wrong) + Total(undecided);
    // One line per detector: totals with the share right, then right/wrong/undecided for each band
    // in the order of the labels below.
    std::printf("%-8s right %ld (%.1f%%), wrong %ld, undecided %ld of %ld;", who, Total(right),
                100.0 * Total(right) / all, Total(wrong), Total(undecided), all);
    const char* bands[] = {"20-63 B", "64-199 B", "200 B-1 KB", "1 KB+"};
    for (int b = 0; b < 4; ++b)
      std::printf(" %s %ld/%ld/%ld", bands[b], right[b], wrong[b], undecided[b]);
    std::printf(" (right/wrong/undecided)\n");
  }
};

// Real text of 20 bytes or more: 98% right, none wrong, every file of 200 bytes or more
// right, whole and in pieces.
TEST(Detector, LabelledRealTextBesideUchardetAndEnca) {
  const std::vector<testing::LabelledText> set = testing::DetectionSet();
  Figures ours;
  std::map<std::string, long> byLabel, rightByLabel;
  for (std::size_t i = 0; i < set.size(); ++i) {
    const testing::LabelledText& t = set[i];
    const Detection found = DetectEncoding(t.bytes);
    const std::string name = DetectionName(found);
    // Right needs the name to equal the label exactly, and undecided only the name "unknown"; any
    // other name, even one spelled unlike the set's labels, counts as wrong.
    const testing::Outcome outcome = name == t.label     ? testing::Outcome::kRight
                                     : name == "unknown" ? testing::Outcome::kUndecided
                                                         : testing::Outcome::kWrong;
    ours.Count(t.bytes.size(), outcome);
    ++byLabel[t.label];
    rightByLabel[t.label] += outcome == testing::Outcome::kRight;
    EXPECT_NE(outcome, testing::Outcome::kWrong)
        << t.label << " taken for " << name << ": " << ::testing::PrintToString(t.bytes);
    // From 200 bytes up an undecided answer fails as well as a wrong one; the reason is printed to
    // show why.
    if (t.bytes.size() >= 200) {
      EXPECT_EQ(name, t.label) << found.reason << ": " << ::testing::PrintToString(t.bytes);
    }
    // i % 97 takes the first file and every 97th after it. A piece of 4096 feeds most short files
    // in one call, and substr clamps the last piece at the end.
    if (i % 97 == 0) {  // some in pieces of a few sizes
      for (std::size_t piece : {1, 7, 4096}) {
        Detector detector;
        for (std::size_t at = 0; at < t.bytes.size(); at += piece)
          detector.Feed(std::string_view(t.bytes).substr(at, piece));
        // Only the reason is compared here; the name was already checked against the label above.
        EXPECT_EQ(detector.Verdict().reason, found.reason) << "in pieces of " << piece;
      }
    }
  }
  std::printf("labelled set: %zu files;", set.size());
  for (auto& [label, n] : byLabel)
    std::printf(" %s %ld/%ld", label.c_str(), rightByLabel[label], n);
  std::printf(" (ours right of all)\n");
  ours.Print("ours");
  // right × 100 ≥ all × 98 checks for at least 98% in integers: with 1000 files, 980 must be
  // right.
  const long all = ours.Total(ours.right) + ours.Total(ours.wrong) + ours.Total(ours.undecided);
  EXPECT_GE(ours.Total(ours.right) * 100, all * 98);

  // The peers receive only the bytes, in set order, so answers[i] belongs to set[i].
  std::vector<std::string> texts;
  for (const testing::LabelledText& t : set) texts.push_back(t.bytes);
  for (const testing::Peer& peer : testing::kPeers) {
    // A peer that is not installed is reported and skipped; the peers' figures are printed, never
    // asserted, so they cannot fail the test.
    if (!testing::Installed(peer)) {
      std::printf("%s not installed (scripts/install-deps test): its figures are skipped\n",
                  peer.name);
      continue;
    }
    const std::vector<std::string> answers = testing::PeerAnswers(peer, texts);
    Figures figures;
    for (std::size_t i = 0; i < set.size(); ++i)
      figures.Count(set[i].bytes.size(), testing::PeerOutcome(answers[i], set[i].label));
    figures.Print(peer.name);
  }
}

}  // namespace
}  // namespace orvela
