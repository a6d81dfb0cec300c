// Simplified <-> traditional inside UTF-8 against OpenCC's own library on a whole corpus,
// and against the transforms' definition (utf8_reference.h) where OpenCC cannot judge:
// bytes that are no UTF-8, text cut into pieces, characters beyond GBK and the BMP.
#include <gtest/gtest.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "conversion/chinese/char_mapping.h"
#include "conversion/chinese/opencc_config.h"
#include "conversion/chinese/phrase_chain.h"
#include "conversion/transcode/utf8_codepage.h"
#include "tests/conversion/by_character.h"
#include "tests/conversion/fortunes.h"
#include "tests/conversion/utf8_reference.h"
#include "tests/support/opencc_reference.h"

namespace orvela {
namespace {

using testing::AppendUtf8Sc2TcByChar;
using testing::AppendUtf8Tc2ScByChar;

using Transform = void (*)(std::string_view, std::string&);
using Reference = std::string (*)(std::string_view);

struct Direction {
  const char* name;
  Transform transform;
  Reference reference;
};
const Direction kDirections[] = {
    {"s2t", AppendUtf8Sc2Tc, testing::ReferenceUtf8Sc2Tc},
    {"t2s", AppendUtf8Tc2Sc, testing::ReferenceUtf8Tc2Sc},
    {"s2t by character", AppendUtf8Sc2TcByChar, testing::ReferenceUtf8Sc2TcByChar},
    {"t2s by character", AppendUtf8Tc2ScByChar, testing::ReferenceUtf8Tc2ScByChar},
};

std::string Converted(Transform transform, std::string_view text) {
  std::string out;
  transform(text, out);
  return out;
}

std::u32string Chars(std::string_view utf8) {
  std::u32string out;
  const auto n = static_cast<std::int32_t>(utf8.size());
  for (std::int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(utf8.data(), i, n, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

// Where two long outputs part, for a failure message that the whole texts would drown.
std::string Parting(const std::string& ours, const std::string& expected) {
  const std::size_t at =
      std::mismatch(ours.begin(), ours.end(), expected.begin(), expected.end()).first -
      ours.begin();
  const std::size_t from = at > 24 ? at - 24 : 0;
  return "from byte " + std::to_string(at) + ": " + ours.substr(from, 48) + " for " +
         expected.substr(from, 48);
}

bool ValidUtf8(std::string_view text) {
  for (char32_t c : Chars(text))
    if (c == static_cast<char32_t>(-1)) return false;
  return true;
}

const testing::OpenccReference& OpenCC(const std::string& config) {
  static testing::OpenccReference s2tw("s2tw");
  static testing::OpenccReference tw2s("tw2s");
  static testing::OpenccReference s2t("s2t");
  return config == "s2tw" ? s2tw : config == "tw2s" ? tw2s : s2t;
}

// Ours against OpenCC's, character by character; prints the figures.
long Differences(const char* what, const std::string& ours, const std::string& theirs) {
  const std::u32string a = Chars(ours), b = Chars(theirs);
  EXPECT_EQ(a.size(), b.size()) << what;
  long differences = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i] && differences++ < 5) {
      std::string mine, opencc;
      testing::AppendCharsAsUtf8(a.substr(i > 8 ? i - 8 : 0, 16), mine);
      testing::AppendCharsAsUtf8(b.substr(i > 8 ? i - 8 : 0, 16), opencc);
      ADD_FAILURE() << what << " at character " << i << ": " << mine << " for " << opencc;
    }
  std::printf("%s: %zu characters, %ld differ from OpenCC\n", what, b.size(), differences);
  EXPECT_TRUE(ours == theirs) << what << " " << Parting(ours, theirs);
  return differences;
}

TEST(Utf8Phrases, WholeCorpusSimplifiedToTaiwanAsOpenCC) {
  std::string simplified;
  for (const std::string& f : testing::Fortunes()) simplified += f;
  ASSERT_GT(simplified.size(), 2000000u);
  EXPECT_EQ(Differences("s2tw, fortunes", Converted(AppendUtf8Sc2Tc, simplified),
                        OpenCC("s2tw").Convert(simplified)),
            0);
}

// Traditional text three ways: OpenCC's standard forms, Taiwan's forms (ours, which the
// test above holds to OpenCC's) and the standard forms through Big5 and back.
TEST(Utf8Phrases, WholeCorpusTaiwanToSimplifiedAsOpenCC) {
  std::string simplified;
  for (const std::string& f : testing::Fortunes()) simplified += f;
  const std::string standard = OpenCC("s2t").Convert(simplified);
  std::string big5, fromBig5;
  AppendUtf8ToBig5(standard, big5);
  AppendBig5ToUtf8(big5, fromBig5);
  const std::string texts[][2] = {
      {"tw2s, fortunes in s2t", standard},
      {"tw2s, fortunes in s2tw", Converted(AppendUtf8Sc2Tc, simplified)},
      {"tw2s, fortunes in s2t through Big5", fromBig5}};
  for (const auto& [what, text] : texts)
    EXPECT_EQ(
        Differences(what.c_str(), Converted(AppendUtf8Tc2Sc, text), OpenCC("tw2s").Convert(text)),
        0);
}

struct Case {
  std::string in, out;
};

// s2tw's answers where a character sits outside GBK or the BMP, in a phrase or not,
// and where bytes that are no UTF-8 stand: they pass as they are and cut the phrase.
const Case kSc2TcCases[] = {
    {"头发", "頭髮"},
    {"\xEF\xBB\xBF头发", "\xEF\xBB\xBF頭髮"},
    {"复𫗧之忧", "復餗之憂"},
    {"骨肉团𪢮 团𪢮", "骨肉團圞 團圞"},
    {"𫫇𫢸𱊜", "噁僤𪈼"},
    {"䑽毶䁖", "𦪙𣯶瞜"},
    {"头\xFF发", "頭\xFF發"},
    {"头\xE5\x8F发", "頭\xE5\x8F發"},
    {"复\xED\xA0\x80𫗧", "復\xED\xA0\x80餗"},
    {"头发\xC0\xAF\xE0\x80\xAF\xF4\x90\x80\x80\x80",
     "頭髮\xC0\xAF\xE0\x80\xAF\xF4\x90\x80\x80\x80"},
    {"头发\xE5\x8F", "頭髮\xE5\x8F"},
    {"\xE5", "\xE5"},
    {"abcdefgh头发ijklmnop面条", "abcdefgh頭髮ijklmnop麵條"},
};

// tw2s's, where a later step's keys reach over neighbours (著名, 一口吃個) too.
const Case kTc2ScCases[] = {
    {"頭髮", "头发"},
    {"\xEF\xBB\xBF頭髮", "\xEF\xBB\xBF头发"},
    {"二噁英", "二𫫇英"},
    // Forms many fonts lack (𫕚𫕨, 𥎝𫁂) are not written.
    {"𩀨𩅙", "𩀨𩅙"},
    {"䂎䆉", "䂎䆉"},
    {"他著名", "他著名"},
    {"他著\xFF名", "他着\xFF名"},
    {"一口吃個\x80餅", "一口吃个\x80饼"},
    {"頭\xE9\xAB髮", "头\xE9\xAB发"},
    {"計畫\xED\xBF\xBF", "计划\xED\xBF\xBF"},
};

void CheckCases(const char* config, Transform transform, Reference reference,
                const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Appended after what out holds already.
    std::string out = "kept";
    transform(c.in, out);
    EXPECT_EQ(out, "kept" + c.out) << config << ": " << c.in;
    EXPECT_EQ(reference(c.in), c.out) << config << ": " << c.in;
    if (ValidUtf8(c.in)) {
      EXPECT_EQ(OpenCC(config).Convert(c.in), c.out) << config << ": " << c.in;
    }
  }
}

TEST(Utf8Phrases, HardCasesAsOpenCCAndTheDefinition) {
  CheckCases("s2tw", AppendUtf8Sc2Tc, testing::ReferenceUtf8Sc2Tc,
             {std::begin(kSc2TcCases), std::end(kSc2TcCases)});
  CheckCases("tw2s", AppendUtf8Tc2Sc, testing::ReferenceUtf8Tc2Sc,
             {std::begin(kTc2ScCases), std::end(kTc2ScCases)});
}

// Every character of the BMP and of the planes of the hanzi beyond it, each on a line of
// its own: each comes out as the definition has it alone.
TEST(Utf8Phrases, EveryCharacterAloneAsTheDefinition) {
  std::string text;
  for (char32_t c = 0x20; c < 0x40000; ++c)
    if ((c < 0xD800 || c > 0xDFFF) && (c < 0x10000 || c >= 0x20000))
      testing::AppendCharsAsUtf8({c, U'\n'}, text);
  for (const Direction& d : kDirections) {
    const std::string ours = Converted(d.transform, text), expected = d.reference(text);
    EXPECT_TRUE(ours == expected) << d.name << " " << Parting(ours, expected);
  }
}

// Pieces of the cases above, phrases whose characters depend on their neighbours, ASCII
// and bytes that are no UTF-8 (lone lead and trail bytes, a surrogate, an overlong form,
// a value past U+10FFFF), in random order.
const std::vector<std::string> kPieces = {
    "头发",         "发展",       "理发",     "以后",         "干净",     "晒干",
    "里面",         "面条",       "台风",     "一只鸡",       "钟表",     "复𫗧之忧",
    "团𪢮",         "𫫇",       "䑽",       "头",           "发",       "复",
    "面",           "著名",       "著",       "他",           "吃",       "一口吃個",
    "乾隆",         "計畫",       "裡",       "乾",           "口",       "凶",
    "顯著",         "千鍾粟",     "頭髮",     "二噁英",       "𩀨",       "䂎",
    "\xEF\xBB\xBF", "abcdefghij", " ",        "\n",           "，",       "\xFF",
    "\x80",         "\xE5\x8F",   "\xF0\x9F", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80",
    "\xE0\x9F\xBF", "\xC2"};

std::string RandomText(unsigned& seed, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    seed = seed * 1103515245 + 12345;
    text += kPieces[(seed >> 16) % kPieces.size()];
  }
  return text;
}

TEST(Utf8Phrases, RandomMixesAsTheDefinition) {
  unsigned seed = 7;
  for (int round = 0; round < 400; ++round) {
    const std::string text = RandomText(seed, 1 + round % 30);
    for (const Direction& d : kDirections)
      ASSERT_EQ(Converted(d.transform, text), d.reference(text)) << d.name << ": " << text;
  }
}

// Random bytes, mostly the ones that begin, go on or break UTF-8 sequences: the
// characters read are ICU's, and everything else passes.
TEST(Utf8Phrases, RandomBytesAsTheDefinition) {
  const unsigned char kBytes[] = {0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF,
                                  0xE0, 0xE4, 0xE5, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF, 0xB8};
  unsigned seed = 11;
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int i = 0; i < 1 + round % 24; ++i) {
      seed = seed * 1103515245 + 12345;
      text += static_cast<char>(kBytes[(seed >> 16) % std::size(kBytes)]);
    }
    for (const Direction& d : kDirections)
      ASSERT_EQ(Converted(d.transform, text), d.reference(text)) << d.name << " round " << round;
  }
}

// The run cuts text after any byte below 0x40 but '-': each piece converted alone gives the
// whole text's bytes.
TEST(Utf8Phrases, PiecesCutAfterEveryByteBelow0x40GiveTheWholeTextsBytes) {
  unsigned seed = 3;
  std::string text;
  for (const std::string& f : testing::Fortunes()) {
    if (text.size() > 200000) break;
    text += f;
  }
  const std::string traditional = Converted(AppendUtf8Sc2Tc, text);
  for (int i = 0; i < 200; ++i) text += RandomText(seed, 8) + ", ";
  text += traditional;
  for (const Direction& d : kDirections) {
    std::string pieces;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (static_cast<unsigned char>(text[i]) < 0x40 && text[i] != '-') {
        d.transform(std::string_view(text).substr(from, i + 1 - from), pieces);
        from = i + 1;
      }
    d.transform(std::string_view(text).substr(from), pieces);
    const std::string whole = Converted(d.transform, text);
    EXPECT_TRUE(pieces == whole) << d.name << " " << Parting(pieces, whole);
  }
}

// What the above relies on: no key of any dictionary of either chain holds a character
// below U+0040 but '-' (里姆斯基-科萨科夫). And maximum-match segmentation is over phrases only: a
// key of one character would make its own segment.
TEST(Utf8Phrases, NoKeyHoldsACharacterBelow0x40) {
  for (const ConversionChain* chain : {&ChainFromConfig("s2tw"), &ChainFromConfig("tw2s")}) {
    std::vector<const PhraseDictionary*> dicts = {chain->segmentation};
    for (const auto& group : chain->steps) dicts.insert(dicts.end(), group.begin(), group.end());
    for (const PhraseDictionary* dict : dicts) {
      ASSERT_FALSE(dict->Entries().empty());
      for (const DictionaryEntry& e : dict->Entries())
        for (char32_t c : e.key) ASSERT_TRUE(c >= 0x40 || c == '-');
    }
    for (const DictionaryEntry& e : chain->segmentation->Entries()) ASSERT_GE(e.key.size(), 2u);
  }
}

}  // namespace
}  // namespace orvela
