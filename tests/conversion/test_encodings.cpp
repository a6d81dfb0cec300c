// The encoding descriptors: how their bytes are delimited, where text may be cut, the
// names a page may declare.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "conversion/encodings/encoding.h"
#include "tests/conversion/test_transforms_text.h"

namespace orvela {
namespace {

std::size_t UnitAt(const Encoding& e, std::string_view s, std::size_t i = 0) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  return e.unitLength(p + i, p + s.size());
}

// The code pages' units, as the decode tables take them: lead 0x81-0xFE, trail 0x40-0x7E
// and 0x80-0xFE (in Big5 a lead byte and 0x80-0xA0 are one unit that is no character). A
// lead byte followed by anything else, or at the end, is a unit of its own, so markup after
// it is never swallowed.
TEST(Encodings, CodePageUnitsArePairsOfLeadAndTrail) {
  for (const Encoding* page : {&Cp936Descriptor(), &Cp950Descriptor()}) {
    int wrong = 0;
    for (unsigned a = 0; a < 0x100; ++a) {
      const std::string one(1, static_cast<char>(a));
      wrong += UnitAt(*page, one) != 1;
      for (unsigned b = 0; b < 0x100; ++b) {
        const bool trail = (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE);
        const std::size_t unit = a >= 0x81 && a <= 0xFE && trail ? 2 : 1;
        wrong += UnitAt(*page, one + static_cast<char>(b)) != unit;
      }
    }
    EXPECT_EQ(wrong, 0) << page->name;
  }
}

TEST(Encodings, Utf8UnitsAreCharactersAndEachInvalidByteAlone) {
  const Encoding& utf8 = Utf8Descriptor();
  struct Case {
    std::string text;
    std::size_t unit;
  } cases[] = {
      {"a", 1},        {"\xC3\xA9", 2},         {"中", 3},           {"\xF0\xA0\x80\x80", 4},
      {"\xE4\xB8", 1}, {"\xC0\xAF", 1},         {"\xED\xA0\x80", 1}, {"\xFF", 1},
      {"\x80\x80", 1}, {"\xF4\x90\x80\x80", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(UnitAt(utf8, c.text), c.unit) << c.text.size();
}

// A cut falls after a byte below 0x40, never inside a character: the GBK pair B0 40 and
// the Big5 pair A4 40 hold '@', but no byte of a pair is lower. Never after '-', which
// phrases hold (里姆斯基-科萨科夫).
TEST(Encodings, CutsFallAfterLowBytesOnly) {
  const std::string gbk = "ab " + testing::Gbk("中文") + "\xB0\x40" + "\xB0\x40";
  const std::string big5 = testing::Big5("中文\n") + "\xA4\x40\xA4\x40";
  struct Case {
    const Encoding& encoding;
    std::string text;
    std::size_t from, cut;
  } cases[] = {
      {Cp936Descriptor(), gbk, 0, 3},
      {Cp936Descriptor(), gbk, 3, 3},  // nothing after `from`
      {Cp950Descriptor(), big5, 0, big5.size() - 4},
      {Utf8Descriptor(), "一二\n三四五", 0, 7},
      {Utf8Descriptor(), "一二三", 0, 0},
      {Utf8Descriptor(), "一\n基-科", 0, 4},
      {Cp936Descriptor(), testing::Gbk("基-科"), 0, 0},
      {Utf16LeDescriptor(), std::string("\x2D\x00\x11\x4E", 4), 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.encoding.lastCut(c.text, c.from), c.cut) << c.encoding.name << " " << c.from;
}

TEST(Encodings, DeclaredNamesIgnoreLetterCase) {
  struct Case {
    const char* name;
    const Encoding* encoding;
  } cases[] = {
      {"GB2312", &Cp936Descriptor()},
      {"gbk", &Cp936Descriptor()},
      {"x-gbk", &Cp936Descriptor()},
      {"Windows-936", &Cp936Descriptor()},
      {"BIG5", &Cp950Descriptor()},
      {"big5-hkscs", &Big5HkscsDescriptor()},
      {"UTF-8", &Utf8Descriptor()},
      {"utf8", &Utf8Descriptor()},
      {"iso-8859-1", nullptr},
      {"", nullptr},
      {"gb", nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodingByDeclaredName(c.name), c.encoding) << c.name;
  // What a converted page declares is a name its own encoding takes back.
  for (const Encoding* e : Encodings()) EXPECT_EQ(EncodingByDeclaredName(e->declaredName), e);
}

}  // namespace
}  // namespace orvela
