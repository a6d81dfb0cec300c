// GB18030, UTF-16 and Big5-HKSCS against their references: every Unicode scalar value
// and every unit, through ICU and glibc's iconv.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "conversion/encodings/encoding.h"
#include "tests/conversion/new_encodings_support.h"

namespace orvela {
namespace {

using testing::Convert;
using testing::Utf8Of;

const Encoding& kUtf8 = Utf8Descriptor();

TEST(NewEncodingsTables, EveryScalarValueGoesThroughGb18030AndUtf16AndBackByteForByte) {
  const std::string all = testing::ScalarValues();
  for (const Encoding* e : {&Gb18030Descriptor(), &Utf16LeDescriptor(), &Utf16BeDescriptor()}) {
    const std::string there = Convert(kUtf8, *e, all);
    const std::string back = Convert(*e, kUtf8, there);
    EXPECT_TRUE(back == all) << e->name << " parts at byte " << testing::FirstDifference(back, all);
  }
}

TEST(NewEncodingsTables, Utf16IsIcusUtf16) {
  const std::string all = testing::ScalarValues();
  EXPECT_EQ(Convert(kUtf8, Utf16LeDescriptor(), all), testing::Icu("UTF-16LE", "UTF-8", all));
  EXPECT_EQ(Convert(kUtf8, Utf16BeDescriptor(), all), testing::Icu("UTF-16BE", "UTF-8", all));
}

// The pairs cp936 reads as private-use characters where ICU's gb18030 reads real ones.
std::set<std::string> ReadDifferently() {
  std::set<std::string> differ;
  for (unsigned a = 0x81; a < 0xFF; ++a)
    for (unsigned b = 0x40; b < 0xFF; ++b) {
      const std::string pair{static_cast<char>(a), static_cast<char>(b)};
      const auto gbk = testing::Icu("UTF-32BE", "windows-936-2000", pair);
      const auto gb18030 = testing::Icu("UTF-32BE", "gb18030", pair);
      if (gbk && gb18030 && gbk != gb18030) differ.insert(pair);
    }
  return differ;
}

// Both ways, every scalar value and every unit, as ICU's gb18030 has them.
TEST(NewEncodingsTables, Gb18030IsIcusGb18030) {
  const std::string all = testing::ScalarValues();
  EXPECT_EQ(Convert(kUtf8, Gb18030Descriptor(), all), testing::Icu("gb18030", "UTF-8", all));
  int wrong = 0;
  for (unsigned a = 0; a < 0x100; ++a)
    for (unsigned b = 0; b < 0x100; ++b) {
      const std::string unit = a < 0x81 || a == 0xFF
                                   ? std::string(1, static_cast<char>(a))
                                   : std::string{static_cast<char>(a), static_cast<char>(b)};
      if (unit.size() == 1 && b != 0) continue;
      const auto icu = testing::Icu("UTF-8", "gb18030", unit);
      if (icu && Convert(Gb18030Descriptor(), kUtf8, unit) != *icu && ++wrong < 10)
        ADD_FAILURE() << std::hex << a << " " << b;
    }
  EXPECT_EQ(wrong, 0);
}

// Every unit cp936 reads as a character reads the same as GB18030, but the pairs where cp936
// has a private-use character and GB18030 the real one, and the single bytes 0x80 and 0xFF
// (the euro sign and a private-use character in cp936, no characters in GB18030).
TEST(NewEncodingsTables, EveryGbkCharacterReadsTheSameAsGbkAndAsGb18030) {
  const std::set<std::string> differ = ReadDifferently();
  EXPECT_EQ(differ.size(), 82u);  // FE50-FEA0, A989-A995, A8BC, A8BF, A2E3
  int read = 0, wrong = 0;
  for (unsigned a = 0; a < 0x100; ++a)
    for (unsigned b = 0; b < 0x100; ++b) {
      const std::string pair{static_cast<char>(a), static_cast<char>(b)};
      const auto* p = reinterpret_cast<const unsigned char*>(pair.data());
      const std::size_t length = Cp936Descriptor().unitLength(p, p + 2);
      if (length == 1 && b != 0) continue;
      const std::string unit = pair.substr(0, length);
      const std::string gbk = Convert(Cp936Descriptor(), kUtf8, unit);
      if (gbk == "\uFFFD") continue;
      ++read;
      const bool same = Convert(Gb18030Descriptor(), kUtf8, unit) == gbk;
      const bool expected = !differ.contains(unit) && unit != "\x80" && unit != "\xFF";
      if (same != expected && ++wrong < 10) ADD_FAILURE() << std::hex << a << " " << b;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(read, 21886);  // GBK's characters, at the least
}

TEST(NewEncodingsTables, Gb18030Fixtures) {
  struct Case {
    const char* what;
    std::string utf8, gb18030;
  } cases[] = {
      {"a supplementary hanzi", "𠀀", "\x95\x32\x82\x36"},
      {"an emoji", "😀", "\x94\x39\xFC\x36"},
      // Pairs that cp936 reads as private-use characters.
      {"an Extension A hanzi", "䶮", "\xFE\x9F"},
      {"the euro sign", "€", "\xA2\xE3"},
      {"GBK text", "中文，abc",
       "\xD6\xD0\xCE\xC4\xA3\xAC"
       "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Convert(kUtf8, Gb18030Descriptor(), c.utf8), c.gb18030) << c.what;
    EXPECT_EQ(Convert(Gb18030Descriptor(), kUtf8, c.gb18030), c.utf8) << c.what;
  }
}

std::size_t Characters(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Every pair glibc's BIG5-HKSCS reads decodes as glibc decodes it and is written back
// as glibc writes what it read: the pair itself, but for the characters two pairs read.
TEST(NewEncodingsTables, EveryBig5HkscsPairAsGlibcHasIt) {
  testing::Glibc decode("UTF-8", "BIG5-HKSCS"), encode("BIG5-HKSCS", "UTF-8");
  ASSERT_TRUE(decode.Open() && encode.Open());
  const Encoding& hkscs = Big5HkscsDescriptor();
  int pairs = 0, ofTwo = 0, elsewhere = 0, wrong = 0;
  for (unsigned a = 0x81; a < 0xFF; ++a)
    for (unsigned b = 0x40; b < 0xFF; ++b) {
      const std::string pair{static_cast<char>(a), static_cast<char>(b)};
      const std::string ours = Convert(hkscs, kUtf8, pair);
      const auto glibc = decode(pair);
      if (!glibc) {
        wrong += ours.find("\uFFFD") == std::string::npos;
        continue;
      }
      ++pairs;
      const std::string back = Convert(kUtf8, hkscs, ours);
      ofTwo += Characters(ours) == 2;
      elsewhere += back != pair;
      if ((ours != *glibc || back != encode(ours)) && ++wrong < 10)
        ADD_FAILURE() << std::hex << a << " " << b;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(pairs, 18463);
  EXPECT_EQ(ofTwo, 4);
  EXPECT_EQ(elsewhere, 8);  // box drawing, read from two pairs each
}

// But the tag characters U+E0000-U+E007F, which glibc drops without a word: they have no
// form, so each is "?".
TEST(NewEncodingsTables, Big5HkscsWritesEveryScalarValueAsGlibcDoes) {
  testing::Glibc encode("BIG5-HKSCS", "UTF-8");
  int wrong = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if ((c >= 0xD800 && c <= 0xDFFF) || (c >= 0xE0000 && c <= 0xE007F)) continue;
    const std::string utf8 = Utf8Of(c);
    const std::string expected = encode(utf8).value_or("?");
    if (Convert(kUtf8, Big5HkscsDescriptor(), utf8) != expected && ++wrong < 10)
      ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(c);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Convert(kUtf8, Big5HkscsDescriptor(), Utf8Of(0xE0001)), "?");
}

}  // namespace
}  // namespace orvela
